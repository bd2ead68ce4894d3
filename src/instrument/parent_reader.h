#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "instrument/byte_log.h"
#include "instrument/devfile.h"
#include "instrument/hyp_data.h"
#include "instrument/packet.h"
#include "instrument/record_store.h"
#include "instrument/serial_link.h"
#include "instrument/serial_port_name.h"

namespace brinmar {

// Why records were lost, counted in records (a nine-channel frame counts as
// its ten records). Each loss is counted once, under the first reason the
// decoder found.
struct decoder_losses {
    std::uint64_t checksum = 0;      // the checksum did not match
    std::uint64_t pad = 0;           // the pad byte after the checksum was not zero
    std::uint64_t cut = 0;           // cut short: the next registration, or the end, came too early
    std::uint64_t wrong_length = 0;  // a channel count or frame length the device file does not have
    std::uint64_t total() const { return checksum + pad + cut + wrong_length; }
    friend bool operator==(const decoder_losses&, const decoder_losses&) = default;
};

// Makes the serial link a reader opens at start. The application passes one
// that makes the real port; tests pass fakes or the real port on a
// pseudo-terminal.
using serial_link_factory = std::function<std::unique_ptr<serial_link>()>;

// The reader the main window talks to. A plain parent_reader stands in before
// any meter is chosen: every operation does nothing and its lists stay empty.
// hyp_reader and flt_reader decode the two meter models.
class parent_reader {
public:
    parent_reader() = default;
    explicit parent_reader(serial_link_factory make_link) : make_link_(std::move(make_link)) {}
    virtual ~parent_reader() = default;
    parent_reader(const parent_reader&) = delete;
    parent_reader& operator=(const parent_reader&) = delete;

    virtual void load_devfile(const std::string& /*path*/) {}
    virtual void save_raw(const std::string& /*path*/) {}
    virtual void set_port(const serial_port_name& /*port*/) {}
    virtual void start() {}
    virtual void poll() {}
    virtual void stop() {}
    virtual void feed(const std::uint8_t* /*bytes*/, std::size_t /*count*/) {}
    // Opens the link of the last start again, on the same port, after it
    // went away: everything received and decoded stays, and device_serial
    // goes back to -1 so that the next record header is checked as at a
    // start. The record or frame being collected when the link went ends as
    // at finish_input (converted when whole, else lost); the bytes after the
    // gap are searched for a new registration. Nothing decodes twice.
    // Throws what opening throws, leaving the link closed.
    virtual void reopen() {}
    // Lets go of everything decoded so far (records, packets, the raw bytes
    // already handed out by save_raw) while keeping the bytes of the record
    // or frame still being collected, so that releasing at any moment loses
    // and repeats nothing; lost_count restarts at 0. The scheduled save
    // calls it after writing its files.
    virtual void release_decoded() {}
    // The input has ended (the end of a raw capture, or Stop): the record or
    // frame still being collected has no successor to wait for. It is
    // converted like any other when it is complete and passes every check;
    // when its registration arrived but the rest was cut short it counts in
    // lost_count (a nine-channel frame as its ten records). Bytes fed later
    // are searched for a new registration.
    virtual void finish_input() {}

    // Every byte received since start, in order; after a release, the kept
    // bytes of the unfinished record come first (see rx_carried). Kept in
    // memory unless a spool file is attached (rx_bytes.keep_in_file).
    byte_log rx_bytes;
    // How many leading bytes of rx_bytes were carried over the last release:
    // saved before it, so save_raw leaves them out.
    std::size_t rx_carried = 0;
    packet_log packets;                  // every record that passed the checks
    std::int32_t device_num_wl = -1;     // channel count the meter reported; -1 until known
    // Records lost or dropped since start or the last release.
    std::int32_t lost_count = 0;
    // The same losses by reason, since start: a release does not forget them.
    decoder_losses losses;
    std::uint32_t time_base = 0;         // subtracted for the time-stamp label
    devfile dev;
    std::unique_ptr<serial_link> serial_port;
    bool synced = false;
    hyp_data current;                    // a record a decoder builds over several steps
    record_store records;                // every converted record, in order
    std::int32_t device_serial = -1;     // from the latest record header; -1 until read

    // "6 of 46 records lost": lost_count of the records decoded and lost
    // since start or the last release.
    void lost_text(std::string& text) const;

protected:
    // The steps both meter readers share.
    void write_rx_bytes(const std::string& path) const;
    // Empties what a session received and decoded, for a new start.
    void clear_session();
    // Drops decoded records and packets and every byte before `keep_from`,
    // which stay handed out; lost_count restarts.
    void release_before(std::size_t keep_from);
    // The bytes the decoder still needs, from stream position window_base
    // (positions count from start or the last release, as in rx_bytes). Each
    // feed appends to it in slices and lets go of what lies before the
    // unfinished record, so it stays about one record long whatever arrives.
    std::vector<std::uint8_t> window;
    std::size_t window_base = 0;
    const std::uint8_t* at(std::size_t position) const { return window.data() + (position - window_base); }
    std::size_t received() const { return window_base + window.size(); }
    void keep_window_from(std::size_t position);
    // Largest slice a feed appends to the window before decoding it.
    static constexpr std::size_t feed_slice = 64 * 1024;
    void open_link(const serial_port_name& port);
    void reopen_link(const serial_port_name& port);
    void poll_link(std::size_t max_bytes);
    // Records lost or dropped since the last accepted one; the next record
    // carries the count in its decoder_check.
    std::uint32_t lost_since_record = 0;
    // Counts `records` lost for `reason` everywhere a loss is kept.
    void count_lost(std::uint64_t decoder_losses::*reason, std::uint32_t records = 1) {
        losses.*reason += records;
        lost_count += static_cast<std::int32_t>(records);
        lost_since_record += records;
    }

private:
    serial_link_factory make_link_;
};

}  // namespace brinmar
