// A fixture: a text, through a pointer.
//
//   $ ./a.out
//   a text that is long enough for the heap (no-eol)
//
// Try it: change `long enough` to `just long enough`.
// Another text:
//
//   $ ./a.out
//   a text that is just long enough for the heap (no-eol)

#include <cstdio>
#include <memory>
#include <string>

struct Text {
    std::string words = "a text that is long enough for the heap";
};

// In your own code, a std::unique_ptr owns it; the form lets it go.
//
// Instead (C++14, for `std::make_unique`):
//
//     -Text *text = new Text();
//     +auto text = std::make_unique<Text>().release();
//
//     -delete text;
int main() {
    Text *text = new Text();
    std::printf("%s", text->words.c_str());
    delete text;
    return 0;
}
