// The board's colours, written once: the window's brushes are made of them
// and the runner's pictures show them, so that a picture looks like the
// window.
#pragma once

namespace palette {

// Single-precision red, green, blue and alpha, from 0 to 1.
struct Colour {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;
};

inline constexpr Colour BLACK{0.0f, 0.0f, 0.0f, 1.0f};   // the board
inline constexpr Colour WHITE{1.0f, 1.0f, 1.0f, 1.0f};   // grid lines and obstacles
inline constexpr Colour GOLD{0.99f, 0.85f, 0.0f, 1.0f};  // the goal
inline constexpr Colour GREEN{0.0f, 1.0f, 0.0f, 1.0f};   // the start; the robot in pass 1
inline constexpr Colour RED{1.0f, 0.0f, 0.0f, 1.0f};     // the robot in pass 2
// Light grey reads on the black board and on the dimmed obstacles; the
// shadow turns an obstacle's white square dark grey; the blue trail stays
// apart from the white, gold, green and red of the board.
inline constexpr Colour GREY{0.8f, 0.8f, 0.8f, 1.0f};     // the map's distances
inline constexpr Colour SHADOW{0.0f, 0.0f, 0.0f, 0.75f};  // over obstacles not yet sensed
inline constexpr Colour BLUE{0.2f, 0.5f, 1.0f, 1.0f};     // the window's trail

// `top` drawn over the opaque `bottom`, as the window blends it.
constexpr Colour Over(const Colour& top, const Colour& bottom) {
  const auto mix = [&](float t, float u) { return t * top.a + u * (1.0f - top.a); };
  return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), 1.0f};
}

// An opaque colour as "#RRGGBB", each channel rounded to the nearest of 256.
struct HexColour {
  char text[8] = {};
};
constexpr HexColour Hex(const Colour& colour) {
  constexpr char DIGITS[] = "0123456789ABCDEF";
  HexColour hex;
  hex.text[0] = '#';
  const float channels[] = {colour.r, colour.g, colour.b};
  for (int i = 0; i < 3; ++i) {
    const int value = static_cast<int>(channels[i] * 255.0f + 0.5f);
    hex.text[1 + 2 * i] = DIGITS[value >> 4];
    hex.text[2 + 2 * i] = DIGITS[value & 0x0F];
  }
  return hex;
}

}  // namespace palette
