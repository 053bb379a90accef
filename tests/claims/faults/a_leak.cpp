// A fixture: a text, through a pointer.
//
//   $ ./a.out
//   a text that is long enough for the heap (no-eol)

#include <cstdio>
#include <memory>
#include <string>

struct Text {
    std::string words = "a text that is long enough for the heap";
};

// Not for your own code: main is plain.
int main() {
    Text *text = new Text();
    std::printf("%s", text->words.c_str());
    delete text;
    return 0;
}
