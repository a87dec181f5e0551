// Headless Chromium over its DevTools pipe. The machine has no network:
// every flag that would make Chromium reach out (component updates, sync,
// background networking, QUIC) is off, and the profile is a new folder for
// each run.
#include "support/browser.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <poll.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace quorvel::testing {

namespace {

// Longest silence accepted from the browser, 20 seconds, and also the limit open() sets for a page
// to load.
constexpr int k_answer_ms = 20000;

// Each four characters decode to three bytes, and EVP_DecodeBlock counts the padding as zero
// bytes. The '=' signs are therefore counted and that many bytes cut off the end: "QQ==" decodes
// to 3 bytes, of which 1 is kept.
std::vector<std::uint8_t> base64_decoded(const std::string& text) {
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
    const int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) throw std::runtime_error("the screenshot is not base64");
    std::size_t padding = 0;
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) ++padding;
    bytes.resize(static_cast<std::size_t>(n) - padding);
    return bytes;
}

Picture png_decoded(const std::vector<std::uint8_t>& png) {
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        throw std::runtime_error("the screenshot is not a PNG");
    // The format must be chosen between the two read calls: the first fills in the size from the
    // header, and both PNG_IMAGE_SIZE and the conversion in the second depend on the format. The
    // row stride of 0 asks for rows packed without gaps, which Picture::at relies on.
    image.format = PNG_FORMAT_RGBA;
    Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr))
        throw std::runtime_error("the screenshot's PNG cannot be read");
    return picture;
}

} // namespace

std::string chromium_on_path() {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    std::size_t at = 0;
    // The comparison includes the end, so an empty PATH still makes one pass; at then stands one
    // past the end and the loop stops.
    while (at <= folders.size()) {
        std::size_t end = folders.find(':', at);
        if (end == std::string::npos) end = folders.size();
        const std::string candidate = folders.substr(at, end - at) + "/chromium";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return "";
}

Rgb Picture::at(int x, int y) const {
    // Four bytes a pixel, row after row: in a picture 10 wide, x 3 and y 2 start at byte (20 + 3)
    // * 4 = 92. A place past the end of the data throws, but an x beyond the width reads from a
    // following row, so x must stay below width.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba.at(i), rgba.at(i + 1), rgba.at(i + 2)};
}

// Failures are put in problem_ and not thrown, so a test can ask started() first. This also
// matters for cleaning up: a destructor does not run for an object whose constructor threw, and
// the process and profile folder would stay behind.
Browser::Browser(bool scripts) {
    const std::string chromium = chromium_on_path();
    if (chromium.empty()) {
        problem_ = "chromium is not on PATH (Debian's package chromium; make deps installs it)";
        return;
    }
    // A writable array, because mkdtemp replaces the X's in place with the name it made.
    char pattern[] = "/tmp/quorvel-chromium-XXXXXX";
    if (!mkdtemp(pattern)) {
        problem_ = "no folder for the browser's profile";
        return;
    }
    profile_ = pattern;
    int commands[2], answers[2];
    // Close-on-exec keeps the parent's ends out of Chromium. If it held a copy of the command
    // pipe's writing end, it would not see the end of its input when the destructor closes ours.
    if (pipe2(commands, O_CLOEXEC) != 0 || pipe2(answers, O_CLOEXEC) != 0) {
        problem_ = "no pipes for the browser";
        return;
    }
    std::vector<std::string> arguments = {chromium,
                                          "--headless",
                                          "--disable-gpu",
                                          "--disable-quic",
                                          "--no-first-run",
                                          "--disable-background-networking",
                                          "--disable-component-update",
                                          "--disable-sync",
                                          "--hide-scrollbars",
                                          "--disable-dev-shm-usage", // a container's /dev/shm is often too small
                                          "--remote-debugging-pipe",
                                          "--user-data-dir=" + profile_};
    if (geteuid() == 0) arguments.push_back("--no-sandbox"); // Chromium's sandbox refuses to run as root
    arguments.push_back("about:blank");
    pid_ = fork();
    if (pid_ == 0) {
        // Out of the way first: a pipe may already sit on 3 or 4.
        const int in = fcntl(commands[0], F_DUPFD, 10);
        const int out = fcntl(answers[1], F_DUPFD, 10);
        dup2(in, 3); // the copies are not closed on exec
        dup2(out, 4);
        // Chromium's own output is dropped so that it does not mix with the test's.
        const int quiet = ::open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        std::vector<char*> argv;
        for (std::string& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(chromium.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and the stdio buffers that
        // fork copied from the test process.
        _exit(127);
    }
    // The child's ends are closed here too. With a writing end of the answer pipe still open in
    // this process, read would not report the end when Chromium dies.
    close(commands[0]);
    close(answers[1]);
    to_browser_ = commands[1];
    from_browser_ = answers[0];
    if (pid_ < 0) {
        problem_ = "chromium could not be started";
        return;
    }
    try {
        // These two calls go to the browser itself, since there is no page session yet. Attaching
        // with "flatten" lets page messages travel over the same pipe, told apart by the sessionId
        // that call() adds from here on.
        const std::string target = call("Target.createTarget", {{"url", "about:blank"}}, false)["targetId"];
        session_ = call("Target.attachToTarget", {{"targetId", target}, {"flatten", true}}, false)["sessionId"];
        // Chromium sends the events of a domain once it is enabled. note_event needs all three:
        // Runtime for exceptions and console calls, Log for log entries, Page for the load event.
        call("Runtime.enable");
        call("Log.enable");
        call("Page.enable");
        set_width(1100);
        if (!scripts) call("Emulation.setScriptExecutionDisabled", {{"value", true}});
    } catch (const std::exception& failure) {
        // An empty session makes started() false even if the attach had succeeded. The process may
        // still run, and the destructor ends it.
        session_.clear();
        problem_ = std::string("chromium did not take commands: ") + failure.what();
    }
}

Browser::~Browser() {
    if (to_browser_ >= 0) close(to_browser_);
    if (from_browser_ >= 0) close(from_browser_);
    if (pid_ > 0) {
        // Closing the pipe ends Chromium; a kill makes sure.
        int status = 0;
        // Waits up to 100 times 20 ms, about two seconds, for Chromium to end by itself. Once this
        // loop has reaped it, the next waitpid returns -1 and not 0, so the kill is skipped.
        for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(20000);
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    // Removed after the process has ended, as a running browser would still write there. The error
    // code keeps a failed removal from throwing out of the destructor.
    if (!profile_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(profile_, ignored);
    }
}

void Browser::open(const std::string& url) {
    // Both are reset before the command goes out, because call() hands events that arrive ahead of
    // its answer to note_event; a reset afterwards could lose an early load event or error.
    errors_.clear();
    loaded_ = false;
    call("Page.navigate", {{"url", url}});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(k_answer_ms);
    while (!loaded_) {
        // next_message gives up by itself when the browser is silent; this deadline is for a page
        // that keeps sending events but does not load.
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the page never loaded: " + url);
        note_event(next_message(k_answer_ms));
    }
}

// The scale factor of 1 makes one CSS pixel one picture pixel, so the sizes of a Box and of its
// screenshot agree. The height stays 1000 at every width.
void Browser::set_width(int width) {
    call("Emulation.setDeviceMetricsOverride",
         {{"width", width}, {"height", 1000}, {"deviceScaleFactor", 1}, {"mobile", false}});
}

// A key outside the table makes k_codes.at throw. For these four the key and code names are the
// same, so one string serves for both.
void Browser::press(const std::string& key) {
    static const std::map<std::string, int> k_codes = {{"ArrowLeft", 37}, {"ArrowRight", 39}, {"Home", 36}, {"End", 35}};
    for (const char* type : {"rawKeyDown", "keyUp"})
        call("Input.dispatchKeyEvent",
             {{"type", type}, {"key", key}, {"code", key}, {"windowsVirtualKeyCode", k_codes.at(key)}});
}

nlohmann::json Browser::evaluate(const std::string& expression) {
    // returnByValue brings the value itself as JSON instead of a handle to an object in the page.
    // An undefined result carries no value and comes back as null.
    const nlohmann::json answer = call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}});
    if (answer.contains("exceptionDetails")) throw std::runtime_error("the expression failed: " + expression);
    return answer["result"].value("value", nlohmann::json());
}

Box Browser::box(const std::string& selector) {
    // The document is fetched on each call, since node ids do not outlive a change of page. The id
    // 0 is the protocol's way of saying that nothing matched.
    const int root = call("DOM.getDocument")["root"]["nodeId"];
    const int node = call("DOM.querySelector", {{"nodeId", root}, {"selector", selector}})["nodeId"];
    if (node == 0) throw std::runtime_error("nothing on the page is " + selector);
    const nlohmann::json quad = call("DOM.getBoxModel", {{"nodeId", node}})["model"]["border"];
    // The box model is in the viewport's coordinates, a screenshot's clip in
    // the page's: add how far the page is scrolled.
    const nlohmann::json viewport = call("Page.getLayoutMetrics")["cssVisualViewport"];
    const double left = viewport["pageX"], top = viewport["pageY"];
    // The quad lists four corners as x, y pairs, clockwise from the top left. With 10,20, 110,20,
    // 110,70, 10,70 the width is 110 - 10 = 100 and the height 70 - 20 = 50; on a page scrolled
    // down by 300 the top becomes 320. This holds for elements that are not rotated.
    return {static_cast<double>(quad[0]) + left, static_cast<double>(quad[1]) + top,
            static_cast<double>(quad[2]) - static_cast<double>(quad[0]),
            static_cast<double>(quad[5]) - static_cast<double>(quad[1])};
}

Picture Browser::screenshot(const Box& box) {
    const nlohmann::json clip = {
        {"x", box.x}, {"y", box.y}, {"width", box.width}, {"height", box.height}, {"scale", 1}};
    const std::string data =
        call("Page.captureScreenshot", {{"format", "png"}, {"clip", clip}, {"captureBeyondViewport", true}})["data"];
    return png_decoded(base64_decoded(data));
}

// Sends one command and waits for the answer with the same id. Events read on the way go to
// note_event, so errors_ and loaded_ can change during any call. Ids start at 1, which keeps
// events, read as id 0, from passing for an answer. A late answer to an earlier command is
// dropped, as it has no method.
nlohmann::json Browser::call(const std::string& method, const nlohmann::json& params, bool in_page) {
    if (to_browser_ < 0 || pid_ <= 0) throw std::runtime_error("no browser: " + problem_);
    const int id = ++next_id_;
    nlohmann::json command = {{"id", id}, {"method", method}, {"params", params}};
    if (in_page) command["sessionId"] = session_;
    const std::string text = command.dump() + '\0';
    // A pipe may take a part of a long command, so the rest is sent until the closing NUL is out.
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = write(to_browser_, text.data() + done, text.size() - done);
        if (n <= 0) throw std::runtime_error("the browser went away");
        done += static_cast<std::size_t>(n);
    }
    for (;;) {
        nlohmann::json message = next_message(k_answer_ms);
        if (message.value("id", 0) != id) {
            note_event(message);
            continue;
        }
        if (message.contains("error")) throw std::runtime_error(method + ": " + message["error"].dump());
        return message["result"];
    }
}

// One read may bring part of a message or several at once, so the buffer keeps what is left over
// and is searched before the pipe is waited on. The timeout counts from each wait, so every chunk
// that arrives starts it again.
nlohmann::json Browser::next_message(int timeout_ms) {
    for (;;) {
        const std::size_t end = buffer_.find('\0');
        if (end != std::string::npos) {
            nlohmann::json message = nlohmann::json::parse(buffer_.substr(0, end));
            buffer_.erase(0, end + 1);
            return message;
        }
        pollfd ready {from_browser_, POLLIN, 0};
        if (poll(&ready, 1, timeout_ms) <= 0) throw std::runtime_error("the browser did not answer");
        char chunk[65536];
        const ssize_t n = read(from_browser_, chunk, sizeof chunk);
        if (n <= 0) throw std::runtime_error("the browser went away");
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

void Browser::note_event(const nlohmann::json& message) {
    const std::string method = message.value("method", "");
    // Asked with contains first, because operator[] on a constant JSON object requires the key to
    // exist.
    const nlohmann::json& params = message.contains("params") ? message["params"] : nlohmann::json::object();
    // A move to an anchor of the same page fires no load event, so it counts as loaded as well;
    // otherwise open() would wait until its deadline.
    if (method == "Page.loadEventFired" || method == "Page.navigatedWithinDocument") {
        loaded_ = true;
    } else if (method == "Runtime.exceptionThrown") {
        errors_.push_back("exception: " + params["exceptionDetails"].dump());
    } else if (method == "Runtime.consoleAPICalled" && (params.value("type", "") == "error" ||
                                                         params.value("type", "") == "assert")) {
        errors_.push_back("console: " + params["args"].dump());
    } else if (method == "Log.entryAdded" && params["entry"].value("level", "") == "error") {
        errors_.push_back("log: " + params["entry"].value("text", "") + " " + params["entry"].value("url", ""));
    }
}

} // namespace quorvel::testing
