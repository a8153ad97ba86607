#pragma once

// Generated data of the pinyin-initials helper (client/session/pinyintable.cpp, written by
// tools/gen_pinyin.py).
namespace zq::session::pinyin
{

inline constexpr int kGbFirstRow = 16;  // first GB2312 row of Chinese characters (0xB0)
inline constexpr int kGbLastRow = 87;   // last row (0xF7)
inline constexpr int kGbLevel2Row = 56; // first row of the second level (0xD8)
inline constexpr int kGbHanziCount = (kGbLastRow - kGbFirstRow + 1) * 94;
inline constexpr int kLevel2Count = (kGbLastRow - kGbLevel2Row + 1) * 94;

extern const char16_t kGbHanzi[kGbHanziCount];
extern const char kLevel2Initials[kLevel2Count + 1];

} // namespace zq::session::pinyin
