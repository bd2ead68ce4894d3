#include "instrument/hyp_reader.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <cstring>

#include "instrument/failure.h"
#include "instrument/hyp_temperatures.h"
#include "instrument/number_text.h"

namespace brinmar {

namespace {

constexpr std::size_t header_size = 32;
constexpr std::uint8_t registration[4] = {0xFF, 0x00, 0xFF, 0x00};

std::uint32_t big_endian(const std::uint8_t* p, int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) value = (value << 8) | p[i];
    return value;
}

}  // namespace

hyp_reader::hyp_reader(serial_link_factory make_link, std::unique_ptr<ACR_Helper> status_sink)
    : parent_reader(std::move(make_link)), status(std::move(status_sink)) {}

void hyp_reader::load_devfile(const std::string& path) {
    try {
        dev.parse(path);
    } catch (const failure&) {
        throw;
    } catch (...) {
        throw failure("Unable to open device file.");
    }
}

void hyp_reader::save_raw(const std::string& path) { write_rx_bytes(path); }

void hyp_reader::set_port(const serial_port_name& port) { port_number = port; }

void hyp_reader::start() {
    clear_session();
    match_state = 0;
    accepted_record_end_ = 0;
    open_link(port_number);
}

void hyp_reader::reopen() { reopen_link(port_number); }

void hyp_reader::poll() { poll_link(max_poll_bytes); }

void hyp_reader::stop() {
    if (serial_port) serial_port->close();
}

void hyp_reader::feed(const std::uint8_t* bytes, std::size_t count) {
    rx_bytes.append(bytes, count);
    // In slices, so that the window stays small however much arrives at once.
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(feed_slice, count - done);
        scan(bytes + done, n);
        done += n;
    }
    show_status();
}

void hyp_reader::scan(const std::uint8_t* bytes, std::size_t count) {
    std::size_t i = received();
    window.insert(window.end(), bytes, bytes + count);
    const std::size_t end = received();
    for (; i < end; ++i) {
        if (match_state == 0) {  // most bytes: jump to the next candidate
            const void* ff = std::memchr(at(i), 0xFF, end - i);
            if (!ff) break;
            i = window_base + static_cast<std::size_t>(static_cast<const std::uint8_t*>(ff) - window.data());
        }
        // A byte that breaks the pattern never starts a new match: in
        // FF FF 00 FF 00 FF 00 the registration is the one at the fourth byte.
        match_state = *at(i) == registration[match_state] ? match_state + 1 : 0;
        if (match_state < 4) continue;
        match_state = 0;
        const std::size_t found = i - 3;

        if (!synced) {
            synced = true;
            record_start = static_cast<std::int32_t>(found);
            continue;
        }
        next_record_start = static_cast<std::int32_t>(found);
        accepted_record_end_ = 0;
        try {
            decode_record();
        } catch (const failure&) {
            count_lost(loss_reason_);
        }
        labels_.progress = true;
        record_start = next_record_start;

        // A checksum whose low byte is FF, then the pad 00, then the next
        // registration reads as FF 00 FF 00 two bytes early. Such a
        // registration lies inside the record just accepted: search again from
        // that record's end, as if not yet in step, so the true registration
        // opens the next record instead of being swallowed.
        if (accepted_record_end_ > found) {
            synced = false;
            i = accepted_record_end_ - 1;
        }
    }
    keep_window_from(unfinished_start());
}

std::size_t hyp_reader::unfinished_start() const {
    // Synced, the unfinished record runs from record_start; before that only
    // a partly matched registration is worth keeping.
    return synced ? static_cast<std::size_t>(record_start) : received() - static_cast<std::size_t>(match_state);
}

void hyp_reader::show_status() {
    // Called on every feed, many times a second at most: each label is
    // built in the one buffer rather than as new strings.
    std::string& text = label_text_;
    if (labels_.record) {
        text.assign("Time stamp: ");
        append_integer(text, labels_.time_stamp - time_base);
        status->show_time_stamp(text);
        const auto dev_serial = static_cast<unsigned>(dev.serial);
        text.assign("hyp");
        append_zero_padded(text, labels_.serial, 3);
        if (labels_.serial != dev_serial) {
            text += "\tSerial number of devfile: ";
            append_integer(text, dev_serial);
        }
        status->show_serial(text);
        text.assign("Internal temperature: ");
        append_fixed(text, labels_.internal_temp, 1);
        status->show_internal_temp(text);
        text.assign("External temperature: ");
        append_fixed(text, labels_.external_temp, 1);
        status->show_external_temp(text);
    }
    if (labels_.progress) {
        lost_text(text);
        status->show_progress(text);
    }
    labels_ = {};
}

void hyp_reader::release_decoded() {
    const std::size_t keep_from = unfinished_start();
    release_before(keep_from);
    record_start -= static_cast<std::int32_t>(keep_from);
    next_record_start = record_start;
}

void hyp_reader::finish_input() {
    if (synced && static_cast<std::size_t>(record_start) < received()) {
        next_record_start = static_cast<std::int32_t>(received() - sizeof registration);
        accepted_record_end_ = 0;
        try {
            decode_record();
        } catch (const failure&) {
            count_lost(loss_reason_);
        }
        labels_.progress = true;
    }
    record_start = next_record_start = static_cast<std::int32_t>(received());
    synced = false;
    match_state = 0;
    keep_window_from(unfinished_start());
    show_status();
}

void hyp_reader::decode_record() {
    // The buffer as it stood when the registration was found: the result must
    // not depend on how much of the stream happened to arrive in this chunk.
    const std::size_t start = static_cast<std::size_t>(record_start);
    const std::size_t limit = static_cast<std::size_t>(next_record_start) + 4;
    loss_reason_ = &decoder_losses::cut;
    if (start + header_size > limit) throw failure("Record runs past the received bytes.");
    const std::uint8_t* r = at(start);

    packet p;
    for (int k = 0; k < 4; ++k) p.registration[k] = r[k];
    p.record_length = static_cast<std::int32_t>(big_endian(r + 4, 2));
    p.header_byte6 = r[6];
    p.header_byte7 = r[7];
    p.header_byte8 = r[8];
    p.serial_number = static_cast<std::int32_t>(big_endian(r + 9, 3));
    p.counts_b12 = static_cast<std::int32_t>(big_endian(r + 12, 2));
    p.counts_b14 = static_cast<std::int32_t>(big_endian(r + 14, 2));
    p.counts_b16 = static_cast<std::int32_t>(big_endian(r + 16, 2));
    p.ext_temp_counts = static_cast<std::int32_t>(big_endian(r + 18, 2));
    p.int_temp_counts = static_cast<std::int32_t>(big_endian(r + 20, 2));
    p.counts_b22 = static_cast<std::int32_t>(big_endian(r + 22, 2));
    p.counts_b24 = static_cast<std::int32_t>(big_endian(r + 24, 2));
    p.time_stamp = big_endian(r + 26, 4);
    p.header_byte30 = r[30];
    p.num_wl = r[31];
    device_serial = p.serial_number;

    const std::size_t n = static_cast<std::size_t>(p.num_wl);
    loss_reason_ = &decoder_losses::wrong_length;
    if (n != dev.a_wl.size()) throw failure("ac meter does not have the same number of wavelengths as the device file.");
    device_num_wl = p.num_wl;
    loss_reason_ = &decoder_losses::cut;
    if (start + hyp_record_size(n) > limit) throw failure("Record runs past the received bytes.");

    packet_counts& counts = counts_;
    counts.c_ref.resize(n);
    counts.a_ref.resize(n);
    counts.c_sig.resize(n);
    counts.a_sig.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint8_t* channel = r + header_size + 8 * k;
        counts.c_ref[k] = static_cast<std::uint16_t>(big_endian(channel, 2));
        counts.a_ref[k] = static_cast<std::uint16_t>(big_endian(channel + 2, 2));
        counts.c_sig[k] = static_cast<std::uint16_t>(big_endian(channel + 4, 2));
        counts.a_sig[k] = static_cast<std::uint16_t>(big_endian(channel + 6, 2));
    }
    p.checksum = static_cast<std::int32_t>(big_endian(r + header_size + 8 * n, 2));
    p.pad = r[header_size + 8 * n + 2];
    loss_reason_ = &decoder_losses::pad;
    if (p.pad != 0) throw failure("Pad byte is not zero.");

    const std::size_t records_before = records.size();
    convert_record(std::move(p));
    if (records.size() > records_before) accepted_record_end_ = start + hyp_record_size(n);
}

bool hyp_reader::checksum_ok(const packet& p) const {
    const std::uint8_t* r = at(static_cast<std::size_t>(record_start));
    const std::size_t summed = header_size + 8 * static_cast<std::size_t>(p.num_wl);
    std::uint32_t sum = 0;
    for (std::size_t k = 0; k < summed; ++k) sum += r[k];
    return static_cast<std::int32_t>(sum % 65536) == p.checksum;
}

void hyp_reader::convert_record(packet p) {
    if (!checksum_ok(p)) {
        count_lost(&decoder_losses::checksum);
        return;
    }

    const double int_temp = hyp_internal_temperature(static_cast<std::uint32_t>(p.int_temp_counts));
    p.ext_temp = hyp_external_temperature(static_cast<std::uint32_t>(p.ext_temp_counts));

    const std::size_t n = static_cast<std::size_t>(p.num_wl);
    double* const a =
        records.append(static_cast<double>(p.time_stamp), n,
                       {static_cast<float>(int_temp), lost_since_record, static_cast<float>(p.ext_temp)});
    lost_since_record = 0;
    double* const c = a + n;
    const double path = dev.path_length;
    const devfile::temp_position at = dev.locate_temp(int_temp);
    const packet_counts& counts = counts_;
    // The logarithms first, in place: the divisions and table lookups of the
    // second loop then run side by side instead of each waiting for its
    // logarithm. The arithmetic, and so every value, is the same.
    for (std::size_t k = 0; k < n; ++k) {
        const double c_ref = counts.c_ref[k] > 0 ? counts.c_ref[k] : 100.0;
        const double a_ref = counts.a_ref[k] > 0 ? counts.a_ref[k] : 100.0;
        double c_ratio = double(counts.c_sig[k]) / c_ref;
        double a_ratio = double(counts.a_sig[k]) / a_ref;
        if (c_ratio < 0.0005) c_ratio = 0.0005;
        if (a_ratio < 0.0005) a_ratio = 0.0005;
        c[k] = std::log(c_ratio);
        a[k] = std::log(a_ratio);
    }
    for (std::size_t k = 0; k < n; ++k) {
        const int channel = static_cast<int>(k);
        // The device file's compensation is the offset's change with the
        // meter's internal temperature, so it is taken away, not added.
        c[k] = dev.c_offsets[k] - c[k] / path - dev.temp_adjustment(false, channel, at);
        a[k] = dev.a_offsets[k] - a[k] / path - dev.temp_adjustment(true, channel, at);
    }

    labels_.record = true;
    labels_.time_stamp = p.time_stamp;
    labels_.serial = static_cast<std::uint32_t>(p.serial_number);
    labels_.internal_temp = int_temp;
    labels_.external_temp = p.ext_temp;
    std::swap(packets.counts(), counts_);
    packets.push_back(p);
}

}  // namespace brinmar
