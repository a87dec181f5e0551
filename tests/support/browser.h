// Debian's headless Chromium for the tests of the web pages, driven over
// its DevTools pipe (--remote-debugging-pipe: commands on descriptor 3,
// answers and events on descriptor 4, each a JSON text ended by a NUL). A
// test opens a page, presses keys, reads values of the page and takes
// screenshots as pixels; every console error, uncaught exception and failed
// load of the page is collected.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorvel::testing {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// A screenshot, decoded.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    Rgb at(int x, int y) const;
};

// The place of an element on the page, in CSS pixels.
struct Box {
    double x = 0, y = 0, width = 0, height = 0;
};

// chromium as PATH finds it, "" when it is not there.
std::string chromium_on_path();

class Browser {
public:
    // Starts Chromium from PATH with a fresh profile; the pages it opens
    // run their scripts unless `scripts` is false.
    explicit Browser(bool scripts = true);
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // Whether Chromium could be started; `problem` says why not.
    bool started() const { return session_.size() > 0; }
    const std::string& problem() const { return problem_; }

    // Loads the page (a file: URL) and waits for its load event, or for the
    // move to another place of the same page.
    void open(const std::string& url);
    // The width of the window in CSS pixels (1100 at the start), as a
    // phone's or a desktop's.
    void set_width(int width);
    // A key pressed and released: "ArrowRight", "ArrowLeft", "Home", "End".
    void press(const std::string& key);
    // The value of a JavaScript expression on the page.
    nlohmann::json evaluate(const std::string& expression);
    // Where the first element that the selector finds is on the page.
    Box box(const std::string& selector);
    // The page's pixels within the box.
    Picture screenshot(const Box& box);

    // Console errors, uncaught exceptions and failed loads since the last
    // open().
    const std::vector<std::string>& errors() const { return errors_; }

private:
    nlohmann::json call(const std::string& method, const nlohmann::json& params = nlohmann::json::object(),
                        bool in_page = true);
    nlohmann::json next_message(int timeout_ms);
    void note_event(const nlohmann::json& message);

    int pid_ = -1;
    int to_browser_ = -1;
    int from_browser_ = -1;
    std::string profile_;
    std::string session_;
    std::string problem_;
    std::string buffer_;
    int next_id_ = 0;
    bool loaded_ = false;
    std::vector<std::string> errors_;
};

} // namespace quorvel::testing
