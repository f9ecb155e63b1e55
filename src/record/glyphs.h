// The code page 437 bytes that the status screen and the bulletins draw with.
#pragma once

namespace talvor::glyph {

inline constexpr char line = '\xC4';            // ─
inline constexpr char bar = '\xB3';             // │
inline constexpr char tee_down = '\xC2';        // ┬
inline constexpr char corner_up_left = '\xD9';  // ┘
inline constexpr char right_joint = '\xB4';     // ┤
inline constexpr char left_joint = '\xC3';      // ├
inline constexpr char square = '\xFE';          // ■
inline constexpr char shade = '\xB2';           // ▓
inline constexpr char block = '\xDB';           // █

}  // namespace talvor::glyph
