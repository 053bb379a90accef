#ifndef STREAM_CAPTURE_H
#define STREAM_CAPTURE_H

#include <ostream>
#include <sstream>
#include <string>

// Sends what is written to a stream into a string for as long as it lives.
class StreamCapture {
public:
    explicit StreamCapture(std::ostream &stream) : stream_(stream), old_(stream.rdbuf(text_.rdbuf())) {}
    ~StreamCapture() { stream_.rdbuf(old_); }

    StreamCapture(const StreamCapture &) = delete;
    StreamCapture &operator=(const StreamCapture &) = delete;

    std::string text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::ostream &stream_;
    std::streambuf *old_;
};

#endif
