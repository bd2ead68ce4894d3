// SPDX-License-Identifier: GPL-3.0-or-later
// Whatever the settings store holds (values missing, of the wrong type, out
// of range, any text), loading gives usable settings and never throws, and
// what is saved loads back the same.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "app/settings.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "instrument/serial_port_name.h"

namespace brinmar::fuzz {

namespace {

// Answers each question from the next bytes: a byte whose value modulo 3 is
// 0 means missing, 1 a string (a length byte and the text), 2 an integer
// (four bytes, little-endian). Asked for the other type, the store says
// missing, as a typed store does.
class fuzzed_store : public ui::settings_store {
public:
    fuzzed_store(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::optional<std::string> read_string(const std::string&) override {
        const int type = next_type();
        if (type != 1) return std::nullopt;
        const std::size_t length = std::min<std::size_t>(take_byte(), size_ - at_);
        std::string text(reinterpret_cast<const char*>(data_ + at_), length);
        at_ += length;
        return text;
    }
    std::optional<std::int32_t> read_int(const std::string&) override {
        const int type = next_type();
        if (type != 2) return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(take_byte()) << (8 * i);
        return static_cast<std::int32_t>(value);
    }
    bool write_string(const std::string&, const std::string&) override { return true; }
    bool write_int(const std::string&, std::int32_t) override { return true; }

private:
    int next_type() { return at_ < size_ ? take_byte() % 3 : 0; }
    std::uint8_t take_byte() { return at_ < size_ ? data_[at_++] : 0; }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Keeps what is written, by name and type.
class map_store : public ui::settings_store {
public:
    std::optional<std::string> read_string(const std::string& name) override {
        const auto it = strings.find(name);
        return it == strings.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<std::int32_t> read_int(const std::string& name) override {
        const auto it = ints.find(name);
        return it == ints.end() ? std::nullopt : std::optional(it->second);
    }
    bool write_string(const std::string& name, const std::string& value) override {
        strings[name] = value;
        return true;
    }
    bool write_int(const std::string& name, std::int32_t value) override {
        ints[name] = value;
        return true;
    }
    std::map<std::string, std::string> strings;
    std::map<std::string, std::int32_t> ints;
};

bool same_settings(const reg& x, const reg& y) {
    return x.tab_index == y.tab_index && x.autotemp == y.autotemp && x.ctd_time == y.ctd_time &&
           x.ctd_temp == y.ctd_temp && x.ctd_saln == y.ctd_saln && x.ctd_pres == y.ctd_pres &&
           x.commport == y.commport && x.devfile == y.devfile && x.tscorfile == y.tscorfile &&
           x.repeatdir == y.repeatdir && x.portname == y.portname;
}

}  // namespace

int settings(const std::uint8_t* data, std::size_t size) {
    fuzzed_store stored(data, size);
    reg loaded;
    loaded.load(stored);
    check(loaded.autotemp == 0, "the meter temperature option starts off");

    // The port the next Start opens, as the window and the session name it.
    const serial_port_name typed = serial_port_name::parse(loaded.portname);
    const serial_port_name port =
        loaded.portname.empty() ? serial_port_name::from_number(loaded.commport) : serial_port_name::from_path(loaded.portname);
    check(!port.device().empty() && !port.open_failure_text().empty(), "a port has a name");
    check(!typed.device().empty() || loaded.portname.empty(), "a typed port has a name");

    map_store kept;
    loaded.save(kept);
    reg again;
    again.load(kept);
    check(same_settings(loaded, again), "saved settings load back the same");
    return 0;
}

}  // namespace brinmar::fuzz
