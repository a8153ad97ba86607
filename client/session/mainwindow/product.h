#pragma once

namespace zq::session
{

// Build settings of the product: title, product line and picture files.
namespace product
{

inline constexpr const char *kTitle = "智启进销存管理系统";
inline constexpr const char *kTitleEnglish = "ZhiQi Trade & Inventory";
inline constexpr const char *kProductLine = "智启软件 V1.0";
// Optional picture files beside the program that replace the built-in pictures.
inline constexpr const char *kStartPictureFile = "start.png";
inline constexpr const char *kBackgroundPictureFile = "background.png";

} // namespace product

} // namespace zq::session
