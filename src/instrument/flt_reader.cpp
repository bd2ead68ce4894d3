#include "instrument/flt_reader.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>

#include "instrument/failure.h"
#include "instrument/flt_temperatures.h"
#include "instrument/number_text.h"

namespace brinmar {

namespace {

// The length word's value: the bytes the checksum covers, and how far the
// decoder stays behind the newest byte.
constexpr std::size_t frame_length = 634;
constexpr std::uint8_t hyp_model_byte = 0x35;
constexpr int blocks_per_frame = 10;
constexpr int channel_lines = 18;
constexpr int channels_per_tube = 9;
constexpr std::size_t block_bytes = 2 + 3 * channel_lines;
static_assert(std::tuple_size_v<decltype(flt_channel_lines::a_line)> == channels_per_tube);

std::uint32_t little_endian16(const std::uint8_t* p) { return p[0] | static_cast<std::uint32_t>(p[1]) << 8; }

// Bytes p, q, r stand for p + 256 q + r / 256; the stored integer truncates
// the fraction, so r never counts.
std::uint32_t three_byte_count(const std::uint8_t* p) { return little_endian16(p); }

// Six decimal digits, units in the low nibble of the first byte.
std::int32_t bcd_serial(const std::uint8_t* p) {
    std::int32_t value = 0;
    std::int32_t place = 1;
    for (int i = 0; i < 3; ++i) {
        value += (p[i] & 0x0F) * place;
        value += (p[i] >> 4) * place * 10;
        place *= 100;
    }
    return value;
}

// Search progress through 00 FF 00 FF after one more byte. A 0x00 where 0xFF
// was wanted may itself open the registration.
int next_match(int state, std::uint8_t byte) {
    const std::uint8_t wanted = state % 2 == 0 ? 0x00 : 0xFF;
    if (byte == wanted) return state + 1;
    return state % 2 == 1 && byte == 0x00 ? 1 : 0;
}

}  // namespace

bool map_flt_channel_lines(const devfile& dev, flt_channel_lines& map) {
    const std::size_t bins = dev.num_tempbins;
    if (dev.column_kinds.size() != channel_lines || dev.a_order.size() != channels_per_tube ||
        dev.c_order.size() != channels_per_tube || dev.a_offsets.size() != channels_per_tube ||
        dev.c_offsets.size() != channels_per_tube || bins == 0 || dev.temp_bins.size() != bins ||
        dev.temp_adjustments_a.size() != channels_per_tube * bins ||
        dev.temp_adjustments_c.size() != channels_per_tube * bins) {
        return false;
    }
    std::array<int, channels_per_tube> a_lines{}, c_lines{};
    int a_count = 0, c_count = 0;
    for (int i = 0; i < channel_lines; ++i) {
        if (dev.column_kinds[static_cast<std::size_t>(i)] == 1) {
            if (a_count == channels_per_tube) return false;
            a_lines[static_cast<std::size_t>(a_count++)] = i;
        } else {
            if (c_count == channels_per_tube) return false;
            c_lines[static_cast<std::size_t>(c_count++)] = i;
        }
    }
    for (std::size_t j = 0; j < channels_per_tube; ++j) {
        const std::int32_t a_at = dev.a_order[j], c_at = dev.c_order[j];
        if (a_at < 0 || a_at >= channels_per_tube || c_at < 0 || c_at >= channels_per_tube) return false;
        map.a_line[j] = a_lines[static_cast<std::size_t>(a_at)];
        map.c_line[j] = c_lines[static_cast<std::size_t>(c_at)];
    }
    return true;
}

flt_reader::flt_reader(serial_link_factory make_link, std::unique_ptr<ACR_Helper> status_sink)
    : parent_reader(std::move(make_link)), status(std::move(status_sink)) {
    device_num_wl = channels_per_tube;
    for (packet_counts* c : {&frame_counts_, &packets.counts()}) {
        c->flt_signals.assign(blocks_per_frame * channel_lines, 0);
        c->flt_references.assign(channel_lines, 0);
    }
}

void flt_reader::load_devfile(const std::string& path) {
    try {
        // A devfile is parsed once, and a refused file must not leave a half
        // filled calibration behind.
        devfile parsed;
        parsed.parse(path);
        if (parsed.model != 1) throw failure("not a nine-channel device file");
        dev = std::move(parsed);
    } catch (...) {
        throw failure("Unable to open Device File.");
    }
}

void flt_reader::save_raw(const std::string& path) { write_rx_bytes(path); }

void flt_reader::set_port(const serial_port_name& port) { port_number = port; }

void flt_reader::start() {
    clear_session();
    // Positions count the bytes of rx_bytes, which has just been emptied.
    reset_decoder();
    open_link(port_number);
}

void flt_reader::reset_decoder() {
    new_time_base_ = true;
    mode = 0;
    read_pos = 0;
    match_state = 0;
    record_start = 0;
    checksum_end = 0;
    block_index = 0;
    wrap_count = 0;
    last_time_word = 0;
    frame_packet.flt_times = {};
}

void flt_reader::reopen() { reopen_link(port_number); }

void flt_reader::poll() { poll_link(max_poll_bytes); }

void flt_reader::stop() {
    if (!serial_port) return;
    try {
        serial_port->close();
    } catch (const failure&) {
        // Stopping ends the session whatever the port does; what was
        // received stays available for saving.
    }
}

void flt_reader::feed(const std::uint8_t* bytes, std::size_t count) {
    rx_bytes.append(bytes, count);
    // In slices, so that the window stays small however much arrives at once.
    std::size_t done = 0;
    try {
        do {
            const std::size_t n = std::min(feed_slice, count - done);
            window.insert(window.end(), bytes + done, bytes + done + n);
            done += n;
            run_stages();
        } while (done < count);
    } catch (const failure&) {
        // Every byte stays received; the next feed goes on from the stage.
        window.insert(window.end(), bytes + done, bytes + count);
        show_status();
        throw;
    }
    show_status();
}

void flt_reader::show_status() {
    // Built in the one buffer: a feed comes many times a second.
    std::string& text = label_text_;
    if (labels_.serial) {
        text.assign("flt");
        append_zero_padded(text, labels_.meter_serial, 3);
        if (labels_.meter_serial != labels_.file_serial) {
            text += "\tSerial number in devfile: ";
            append_integer(text, labels_.file_serial);
        }
        status->show_serial(text);
    }
    if (labels_.frame) {
        text.assign("Internal Temp: ");
        append_fixed(text, labels_.internal_temp, 1);
        status->show_internal_temp(text);
        text.clear();
        status->show_external_temp(text);
        text.assign("Time running (ms): ");
        append_integer(text, labels_.time_ms);
        status->show_time_stamp(text);
    }
    // As the other meter's panel: how many records were lost of those sent.
    if (labels_.frame || lost_count != shown_lost_count_) {
        lost_text(text);
        status->show_progress(text);
        shown_lost_count_ = lost_count;
    }
    labels_ = {};
}

void flt_reader::run_stages() {
    // Every stage reads less than a frame length, so none can run off the end;
    // a stage that throws has already left its state for the next feed.
    while (received() - static_cast<std::size_t>(read_pos) >= frame_length) {
        switch (mode) {
        // The newest seven bytes wait for a later run; match_state carries
        // a partial registration over, so where a run stops changes nothing.
        case 0: search(received() - 7); break;
        case 1: read_header(); break;
        case 2: read_block(); break;
        case 3: read_references(); break;
        default: convert_frame(); break;
        }
    }
    keep_window_from(unfinished_start());
}

std::size_t flt_reader::unfinished_start() const {
    return mode == 0 ? static_cast<std::size_t>(read_pos - match_state) : static_cast<std::size_t>(record_start);
}

void flt_reader::release_decoded() {
    const std::size_t keep_from = unfinished_start();
    release_before(keep_from);
    new_time_base_ = true;
    const auto shift = static_cast<std::int32_t>(keep_from);
    read_pos -= shift;
    record_start -= shift;
    checksum_end -= shift;
}

void flt_reader::finish_input() {
    try {
        finish_stages();
    } catch (const failure&) {
        show_status();
        throw;
    }
    show_status();
}

void flt_reader::finish_stages() {
    // What each stage reads, the pad included: with fewer bytes left the
    // frame was cut short.
    constexpr std::size_t header_bytes = 14;
    constexpr std::size_t reference_bytes = 3 * channel_lines + 2 + 2 + 1;
    for (;;) {
        const std::size_t left = received() - static_cast<std::size_t>(read_pos);
        if (mode == 0) {
            search(received());
            if (mode == 0) break;
            continue;
        }
        const std::size_t needed = mode == 1 ? header_bytes : mode == 2 ? block_bytes : mode == 3 ? reference_bytes : 0;
        if (left < needed) {
            count_lost(&decoder_losses::cut, blocks_per_frame);
            mode = 0;
            read_pos = static_cast<std::int32_t>(received());
            frame_packet.flt_times = {};
            break;
        }
        switch (mode) {
        case 1: read_header(); break;
        case 2: read_block(); break;
        case 3: read_references(); break;
        default: convert_frame(); break;
        }
    }
    match_state = 0;
    keep_window_from(unfinished_start());
}

void flt_reader::search(std::size_t limit) {
    std::size_t pos = static_cast<std::size_t>(read_pos);
    // The byte at read_pos is examined too: after a frame it is the first byte
    // of the next registration when the meter sends frames back to back.
    while (pos < limit) {
        if (match_state == 0) {
            const void* zero = std::memchr(at(pos), 0x00, limit - pos);
            if (!zero) {
                pos = limit;
                break;
            }
            pos = window_base + static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - window.data());
        }
        match_state = next_match(match_state, *at(pos++));
        if (match_state == 4) {
            match_state = 0;
            record_start = static_cast<std::int32_t>(pos - 4);
            mode = 1;
            break;
        }
    }
    read_pos = static_cast<std::int32_t>(pos);
}

void flt_reader::read_header() {
    record_start = read_pos - 4;
    const std::uint8_t* p = at(static_cast<std::size_t>(read_pos));
    const std::uint32_t length = little_endian16(p);
    const std::int32_t serial = bcd_serial(p + 2);
    const std::uint8_t model = p[5];
    // A refused header is passed over up to its model byte: the next stage
    // run starts right after it.
    read_pos += 6;
    if (model == hyp_model_byte) throw failure("This is an hyp meter, not an flt!");
    if (length != frame_length) {
        mode = 0;
        count_lost(&decoder_losses::wrong_length, blocks_per_frame);
        throw failure("Pack record length not correct");
    }
    frame_packet.record_length = static_cast<std::int32_t>(length);
    frame_packet.serial_number = serial;
    device_serial = serial;
    labels_.serial = true;
    labels_.meter_serial = static_cast<std::uint32_t>(serial);
    labels_.file_serial = static_cast<std::uint32_t>(dev.serial);
    frame_packet.flt_word_10 = static_cast<std::int32_t>(little_endian16(p + 6));
    frame_packet.flt_word_12 = static_cast<std::int32_t>(little_endian16(p + 8));
    frame_packet.counts_b14 = static_cast<std::int32_t>(little_endian16(p + 10));
    frame_packet.header_byte7 = static_cast<std::int32_t>(little_endian16(p + 12));
    read_pos += 8;  // the four kept words
    block_index = 0;
    mode = 2;
}

void flt_reader::read_block() {
    const std::uint8_t* p = at(static_cast<std::size_t>(read_pos));
    frame_packet.flt_times[static_cast<std::size_t>(block_index)] = static_cast<std::int32_t>(little_endian16(p));
    std::uint32_t* signals = frame_counts_.flt_signals.data() + channel_lines * block_index;
    for (int i = 0; i < channel_lines; ++i) signals[i] = three_byte_count(p + 2 + 3 * i);
    read_pos += static_cast<std::int32_t>(block_bytes);
    if (++block_index == blocks_per_frame) {
        block_index = 0;
        mode = 3;
    }
}

void flt_reader::read_references() {
    const std::uint8_t* p = at(static_cast<std::size_t>(read_pos));
    for (int i = 0; i < channel_lines; ++i) frame_counts_.flt_references[static_cast<std::size_t>(i)] = three_byte_count(p + 3 * i);
    frame_packet.int_temp_counts = static_cast<std::int32_t>(little_endian16(p + 3 * channel_lines));
    read_pos += 3 * channel_lines + 2;
    checksum_end = read_pos;
    frame_packet.checksum = static_cast<std::int32_t>(little_endian16(p + 3 * channel_lines + 2));
    read_pos += 2;

    const std::uint8_t* frame = at(static_cast<std::size_t>(record_start));
    std::uint32_t sum = 0;
    for (std::int32_t k = 0; k < checksum_end - record_start; ++k) sum += frame[k];
    if (static_cast<std::int32_t>(sum & 0xFFFF) == frame_packet.checksum) {
        frame_packet.pad = *at(static_cast<std::size_t>(read_pos));
        read_pos += 1;
        mode = 4;
        return;
    }
    mode = 0;
    frame_packet.flt_times = {};
    count_lost(&decoder_losses::checksum, blocks_per_frame);
}

void flt_reader::convert_frame() {
    flt_channel_lines lines;
    if (!map_flt_channel_lines(dev, lines)) {
        // Without a calibration the frame cannot be converted; dropping it
        // keeps the decoder moving through the stream.
        mode = 0;
        throw failure("No nine-channel device file is loaded.");
    }

    packet& frame = frame_packet;
    const packet_counts& counts = frame_counts_;
    const double int_temp = flt_internal_temperature(static_cast<std::uint32_t>(frame.int_temp_counts));
    // The frame has no external temperature; NaN keeps a made-up one out of
    // every later calculation.
    frame.ext_temp = std::numeric_limits<double>::quiet_NaN();

    // One internal temperature per frame, so the compensation is the same
    // for all ten blocks.
    const devfile::temp_position at = dev.locate_temp(int_temp);
    std::array<double, channels_per_tube> a_adjust{}, c_adjust{}, a_ref{}, c_ref{};
    for (std::size_t k = 0; k < channels_per_tube; ++k) {
        const int channel = static_cast<int>(k);
        a_adjust[k] = dev.temp_adjustment(true, channel, at);
        c_adjust[k] = dev.temp_adjustment(false, channel, at);
        const std::uint32_t a_count = counts.flt_references[static_cast<std::size_t>(lines.a_line[k])];
        const std::uint32_t c_count = counts.flt_references[static_cast<std::size_t>(lines.c_line[k])];
        a_ref[k] = a_count > 0 ? a_count : 100.0;
        c_ref[k] = c_count > 0 ? c_count : 100.0;
    }
    const double path = dev.path_length;

    for (int b = 0; b < blocks_per_frame; ++b) {
        const auto block = static_cast<std::size_t>(b);
        // The meter's word counts 10 ms and wraps at 16 bits; after a wrap the
        // meter's own processing adds 65535 per wrap and 40 more.
        std::uint32_t w = static_cast<std::uint32_t>(frame.flt_times[block]);
        const bool first = new_time_base_;
        if (first) {
            wrap_count = 0;
            last_time_word = 0;
            time_base = 0;
            new_time_base_ = false;
        }
        if (static_cast<std::int32_t>(w) < last_time_word) ++wrap_count;
        last_time_word = static_cast<std::int32_t>(w);
        if (wrap_count != 0) w = w + 40 + static_cast<std::uint32_t>(wrap_count) * 65535u;
        w *= 10;
        if (first) time_base = w;
        const std::uint32_t relative = w - time_base;
        frame.flt_times[block] = static_cast<std::int32_t>(relative);

        double* const a = records.append(static_cast<double>(relative), channels_per_tube,
                                         {static_cast<float>(int_temp), lost_since_record, static_cast<float>(frame.ext_temp)});
        lost_since_record = 0;
        double* const c = a + channels_per_tube;
        const std::uint32_t* signals = counts.flt_signals.data() + channel_lines * block;
        for (std::size_t k = 0; k < channels_per_tube; ++k) {
            double a_ratio = signals[lines.a_line[k]] / a_ref[k];
            double c_ratio = signals[lines.c_line[k]] / c_ref[k];
            if (a_ratio < 0.0005) a_ratio = 0.0005;
            if (c_ratio < 0.0005) c_ratio = 0.0005;
            // The compensation is the offset's change with the meter's
            // internal temperature, so it is taken away.
            c[k] = dev.c_offsets[k] - std::log(c_ratio) / path - c_adjust[k];
            a[k] = dev.a_offsets[k] - std::log(a_ratio) / path - a_adjust[k];
        }
    }
    // The frame's counts become the packets' newest, before the frame is
    // pushed with them; the next frame fills the other set.
    std::swap(packets.counts(), frame_counts_);
    // One packet per record; only the newest is kept, holding every block's time.
    packets.push_back(frame, blocks_per_frame);
    labels_.frame = true;
    labels_.internal_temp = int_temp;
    labels_.time_ms = frame.flt_times[blocks_per_frame - 1];
    mode = 0;
}

}  // namespace brinmar
