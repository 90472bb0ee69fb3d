// Spells the attachment character three ways instead of naming it.
constexpr char16_t kAnchor = 0xFFFC;
const char16_t *kAnchors = u"\uFFFC";
bool isAnchor(int c) { return c == 65532; }
