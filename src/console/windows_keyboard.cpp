/*
 * Turns console input events into a queue of key codes that key_waiting and read_key share. Both
 * fill it through take_events, which drains the console and hands key presses to take_key; key
 * releases are dropped. Once a read or wait fails, gone stays set, but codes already queued are
 * still delivered.
 */
#include "console/windows_keyboard.h"

#include <windows.h>

#include <string>

#include "console/key_decoder.h"
#include "console/terminal_signals.h"

namespace talvor {

namespace {

// The scan code a PC delivers after a 0 for a virtual key that has no character.
int scan_code_of(WORD key) {
    // F1 to F10 have consecutive virtual keys, and scan_code must number them in a row too: VK_F3
    // gives f1 + 2.
    if (key >= VK_F1 && key <= VK_F10) return scan_code::f1 + (key - VK_F1);
    switch (key) {
        case VK_F11: return scan_code::f11;
        case VK_F12: return scan_code::f12;
        case VK_HOME: return scan_code::home;
        case VK_UP: return scan_code::up;
        case VK_PRIOR: return scan_code::page_up;
        case VK_LEFT: return scan_code::left;
        case VK_RIGHT: return scan_code::right;
        case VK_END: return scan_code::end;
        case VK_DOWN: return scan_code::down;
        case VK_NEXT: return scan_code::page_down;
        case VK_INSERT: return scan_code::insert;
        case VK_DELETE: return scan_code::del;
        default: return 0;
    }
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One key press as codes: its character through the terminal's decoder (so that a
// character is the same byte as from a terminal), else its scan code.
void take_key(windows_keyboard& k, const KEY_EVENT_RECORD& key) {
    const wchar_t ch = key.uChar.UnicodeChar;
    std::string bytes;
    // UTF-16 delivers a character beyond U+FFFF as two halves, so the first is kept until the
    // second comes.
    if (ch >= 0xD800 && ch < 0xDC00) {
        k.high_surrogate = ch;
        return;
    }
    if (ch >= 0xDC00 && ch < 0xE000) {
        // A second half with no first is dropped.
        if (k.high_surrogate == 0) return;
        // D83D then DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        append_utf8(bytes, 0x10000 + ((static_cast<char32_t>(k.high_surrogate) - 0xD800) << 10) + (ch - 0xDC00));
        k.high_surrogate = 0;
    } else if (ch != 0) {
        append_utf8(bytes, ch);
    }
    for (WORD n = key.wRepeatCount == 0 ? 1 : key.wRepeatCount; n > 0; --n) {
        if (bytes.empty()) {
            // A key with neither character nor scan code, such as Shift alone, adds nothing.
            if (const int scan = scan_code_of(key.wVirtualKeyCode)) {
                k.codes.push_back(0);
                k.codes.push_back(scan);
            }
            continue;
        }
        std::string_view rest = bytes;
        while (!rest.empty()) {
            const decoded_key d = decode_key(rest, true);
            for (int i = 0; i < d.count; ++i) k.codes.push_back(d.codes[i]);
            // At least one byte goes each time, so the loop ends even if the decoder reports no
            // length.
            rest.remove_prefix(static_cast<std::size_t>(d.length > 0 ? d.length : 1));
        }
    }
}

// Reads every event waiting; true when the console's size changed among them.
bool take_events(windows_keyboard& k) {
    bool resized = false;
    for (;;) {
        DWORD waiting = 0;
        if (!GetNumberOfConsoleInputEvents(k.input, &waiting)) {
            k.gone = true;
            return resized;
        }
        // ReadConsoleInputW would block on an empty queue, so the count is checked before each
        // read.
        if (waiting == 0) return resized;
        INPUT_RECORD records[32];
        DWORD got = 0;
        if (!ReadConsoleInputW(k.input, records, 32, &got) || got == 0) {
            k.gone = true;
            return resized;
        }
        for (DWORD i = 0; i < got; ++i) {
            if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) {
                terminal_signals.resized = 1;
                resized = true;
            } else if (records[i].EventType == KEY_EVENT && records[i].Event.KeyEvent.bKeyDown) {
                take_key(k, records[i].Event.KeyEvent);
            }
        }
    }
}

}  // namespace

bool windows_keyboard::key_waiting() {
    if (!codes.empty()) return true;
    // Starting at 1, the counter lets the first call through; after that, 63 of 64 empty polls
    // return without reading the clock.
    if (--polls_until_clock > 0) return false;
    polls_until_clock = polls_between_clock_looks;
    if (gone) return false;
    const std::int64_t now = clock();
    // looked lets the first look pass whatever the clock starts at.
    if (looked && now - last_look_ns < look_interval_ns) return false;
    looked = true;
    last_look_ns = now;
    // A size change is only flagged here; on_wake is called from read_key.
    take_events(*this);
    return !codes.empty();
}

int windows_keyboard::read_key() {
    while (codes.empty() && !gone) {
        if (WaitForSingleObject(input, INFINITE) != WAIT_OBJECT_0) {
            gone = true;
            break;
        }
        // Events without a key press, such as a release, leave codes empty, so the wait goes on.
        if (take_events(*this) && on_wake) on_wake();
    }
    if (codes.empty()) return 0;  // the console's input is gone: no key will come
    const int code = codes.front();
    codes.pop_front();
    return code;
}

}  // namespace talvor
