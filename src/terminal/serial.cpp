// Choosing the caller's line and the ring of received bytes. On Linux the
// port number only names the line: the device is QUORVEL_COMn or
// /dev/ttyS<n-1>, or the serial port at the sysop's I/O address, unless
// QUORVEL_LINE (or a door32.sys) says the board passed the caller on as a
// descriptor (a plain byte stream or a telnet connection) or as standard
// input and output. The UART address and interrupt are kept for the record;
// the kernel owns the hardware.
#include "terminal/serial.h"

#include <algorithm>
#include <string>

#include "core/format.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "terminal/output.h"
#include "terminal/terminal.h"

namespace quorvel::terminal {

namespace {

struct PortDefault {
    std::uint16_t uart_base;
    std::int16_t irq;
};
constexpr PortDefault k_port_defaults[4] = {{0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}};
constexpr std::int64_t k_notice_pause_ms = 3000;

// The descriptor number after `prefix`, or -1.
int descriptor_after(const std::string& text, const std::string& prefix) {
    if (text.rfind(prefix, 0) != 0 || text.size() == prefix.size() || text.size() > prefix.size() + 9 ||
        text.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
        return -1;
    return std::stoi(text.substr(prefix.size()));
}

// QUORVEL_LINE: "fd:N", "telnet:N" or "stdio"; anything else names no line.
platform::LineChoice stated_line(const std::string& text) {
    platform::LineChoice choice;
    if (text == "stdio") {
        choice.kind = platform::LineChoice::Kind::stdio;
    } else if (int fd = descriptor_after(text, "fd:"); fd >= 0) {
        choice.kind = platform::LineChoice::Kind::descriptor;
        choice.descriptor = fd;
    } else if (int socket = descriptor_after(text, "telnet:"); socket >= 0) {
        choice.kind = platform::LineChoice::Kind::telnet;
        choice.descriptor = socket;
    }
    return choice;
}

// The terminal line, as the sysop named it.
std::string line_name(const platform::LineChoice& choice) {
    if (choice.kind != platform::LineChoice::Kind::device) return format("descriptor %d", choice.descriptor);
    if (choice.io_port != 0) return format("the serial port at I/O port 0x%X", choice.io_port);
    return choice.device;
}

// Where the door file gives no screen size, the one a telnet client reports.
void take_window_size(DoorInfo& door) {
    if (door.screen_width != 0 && door.screen_height != 0) return;
    const platform::WindowSize window = platform::os().line_window_size();
    auto fitted = [](int value) { return static_cast<std::int16_t>(std::min(value, 32767)); };
    if (door.screen_width == 0) door.screen_width = fitted(window.columns);
    if (door.screen_height == 0) door.screen_height = fitted(window.rows);
}

platform::LineChoice serial_device(const HeaderRecord& header, int port_number) {
    platform::LineChoice choice;
    choice.kind = platform::LineChoice::Kind::device;
    if (header.comm_base != 0) {
        choice.io_port = header.comm_base;
        return choice;
    }
    std::string variable = "QUORVEL_COM" + std::to_string(port_number);
    choice.device = platform::environment(variable.c_str());
    if (choice.device.empty()) choice.device = "/dev/ttyS" + std::to_string(port_number - 1);
    return choice;
}

void note_port_address(const HeaderRecord& header, SerialPort& serial) {
    if (header.comm_base != 0) {
        serial.uart_base = header.comm_base;
        serial.irq_vector = static_cast<std::int16_t>(header.comm_irq + 8);
    } else {
        const PortDefault& port = k_port_defaults[serial.port_number - 1];
        serial.uart_base = port.uart_base;
        serial.irq_vector = static_cast<std::int16_t>(port.irq + 8);
    }
    int irq = serial.irq_vector - 8;
    serial.pic_mask_bit = irq >= 0 && irq < 16 ? static_cast<std::uint16_t>(1u << irq) : 0;
}

} // namespace

void serial_start(const HeaderRecord& header, DoorInfo& door, const std::string& line_charset) {
    SerialPort& serial = state().serial;
    serial.port_number = 0;
    if (door.remote == 0) return;

    int port = door.com_port;
    platform::LineChoice choice;
    std::string stated = platform::environment("QUORVEL_LINE");
    if (stated.empty()) stated = door.line;
    if (!stated.empty()) {
        // The sysop's statement of where the caller is, else the door
        // file's own, holds for any port the door file names.
        if (port < 1 || port > 4) port = 1;
        choice = stated_line(stated);
    } else {
        if (port < 1 || port > 4) return;
        choice = serial_device(header, port);
    }
    if (choice.kind == platform::LineChoice::Kind::none) return;
    std::string charset = line_charset;
    if (charset.empty()) charset = platform::environment("QUORVEL_CHARSET");
    choice.utf8 = platform::names_utf8(charset);
    serial.port_number = static_cast<std::int16_t>(port);
    note_port_address(header, serial);

    auto& os = platform::os();
    const platform::LineStatus status = os.line_open(choice, receive_byte);
    if (status != platform::LineStatus::open) {
        serial.port_number = 0;
        if (status == platform::LineStatus::not_raw) {
            local_put_text(format("\r\nQUORVEL: the caller's line (%s) cannot be set to raw mode.\r\n"
                                  "This visit runs on the local console only.\r\n",
                                  line_name(choice).c_str()));
            os.sleep_ms(k_notice_pause_ms);
        }
        return;
    }
    if (!carrier_present()) {
        os.line_close();
        serial.port_number = 0;
        return;
    }
    if (choice.kind == platform::LineChoice::Kind::stdio) os.console_silence();
    serial.installed = true;
    take_window_size(door);
}

void serial_stop() {
    SerialPort& serial = state().serial;
    if (serial.port_number < 1 || serial.port_number > 4 || serial.uart_base == 0 || !serial.installed) return;
    platform::os().line_close();
    serial.installed = false;
}

bool carrier_present() { return platform::os().line_carrier(); }

std::uint8_t line_get_byte() {
    SerialPort& serial = state().serial;
    if (serial.head == serial.tail) return 0;
    std::uint8_t byte = serial.ring[serial.tail];
    serial.tail = static_cast<std::uint16_t>((serial.tail + 1) % k_ring_size);
    return byte;
}

void flush_input() {
    platform::os().drop_input();
    SerialPort& serial = state().serial;
    serial.head = 0;
    serial.tail = 0;
}

void receive_byte(std::uint8_t byte) {
    SerialPort& serial = state().serial;
    std::uint16_t next = static_cast<std::uint16_t>((serial.head + 1) % k_ring_size);
    if (next == serial.tail) return; // full: the byte is dropped
    serial.ring[serial.head] = byte;
    serial.head = next;
}

} // namespace quorvel::terminal
