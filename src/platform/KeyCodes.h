#pragma once

class QKeyEvent;

// The classic character codes that the windows' key handlers and ListBox speak, named once:
// the arrows are 28-31, Return (and the keypad's Enter) 13. Any other key is its first
// character.
namespace KeyCodes {

inline constexpr int Backspace = 8;
inline constexpr int Tab = 9;
inline constexpr int Return = 13;
inline constexpr int Escape = 27;
inline constexpr int Left = 28;
inline constexpr int Right = 29;
inline constexpr int Up = 30;
inline constexpr int Down = 31;
inline constexpr int Space = 32;

// The character code of a key; 0 when it has none.
int characterCode(const QKeyEvent& key);

} // namespace KeyCodes
