# Bash completion for talvor(1): its options, the values of --charset, --month, --since
# and --until, directories for --csv, and files and directories for the other names.
# Installed where bash-completion loads it on first use:
# <prefix>/share/bash-completion/completions/talvor.

_talvor() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    # "--charset=u" comes as three words, "--charset", "=" and "u" (= breaks words).
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi
    COMPREPLY=()
    local i
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} == -- ]]; then  # after --, every word is a name
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
        fi
    done
    case $prev in
        --charset) mapfile -t COMPREPLY < <(compgen -W 'utf-8 cp437 ascii' -- "$cur"); return ;;
        --month) mapfile -t COMPREPLY < <(compgen -W "this last $(date +%Y-%m)" -- "$cur"); return ;;
        --since | --until) mapfile -t COMPREPLY < <(compgen -W 'today yesterday' -- "$cur"); return ;;
        --days | --threads | --history-wait) return ;;  # a number
        --title) return ;;                              # any text
        --csv) mapfile -t COMPREPLY < <(compgen -d -- "$cur"); return ;;
        --html | --json | --report | --history) mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return ;;
    esac
    if [[ $cur == -?* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--html --json --report --csv --since --until --days --month
            --title --keep-if-no-call --anonymous --history --import --check --history-accept --history-wal
            --history-wait --charset --threads --help --version' -- "$cur")
        return
    fi
    # The log (its directory, the file, or -) and the output base name.
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}
complete -o filenames -F _talvor talvor
