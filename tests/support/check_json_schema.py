#!/usr/bin/env python3
"""Validates JSON records against a JSON Schema (draft 2020-12).

Usage: check_json_schema.py SCHEMA RECORD...
Exit status 0 when every record is valid, 1 with the first fault of each invalid one on
standard error, 77 when the jsonschema module is not installed.
"""
import json
import sys

try:
    import jsonschema
except ImportError:
    sys.exit(77)


def main():
    schema = json.load(open(sys.argv[1], encoding="utf-8"))
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    status = 0
    for name in sys.argv[2:]:
        record = json.load(open(name, encoding="utf-8"))
        for error in validator.iter_errors(record):
            print(f"{name}: {'/'.join(str(p) for p in error.absolute_path)}: {error.message}", file=sys.stderr)
            status = 1
            break
    return status


if __name__ == "__main__":
    sys.exit(main())
