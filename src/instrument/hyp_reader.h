#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "instrument/acr_helper.h"
#include "instrument/parent_reader.h"

namespace brinmar {

// Reader of the continuous-spectrum meter. Each record is
//   FF 00 FF 00 | header (28 bytes, big-endian) | N x (c_ref a_ref c_sig a_sig) |
//   checksum (16-bit byte sum of everything before it) | pad 00
// i.e. 35 + 8N bytes. A record is decoded when the registration of the next
// one has arrived, or when finish_input says no further one will. Where the
// byte stream is cut into chunks never changes what is decoded.
class hyp_reader : public parent_reader {
public:
    explicit hyp_reader(serial_link_factory make_link = {},
                        std::unique_ptr<ACR_Helper> status = std::make_unique<ACR_Helper>());

    // Passes the parser's texts on; any other error becomes
    // "Unable to open device file.".
    void load_devfile(const std::string& path) override;
    // Throws "Unable to open file for saving." when the file cannot be created.
    void save_raw(const std::string& path) override;
    void set_port(const serial_port_name& port) override;
    // Clears the session and opens the link at the device file's speed; an
    // open failure propagates ("Could Not Open COM3").
    void start() override;
    // Feeds what has arrived, at most 2048 bytes a call.
    void poll() override;
    void reopen() override;
    void stop() override;
    // Never throws for bad bytes: failed records, and records with a wrong
    // checksum, are counted in lost_count and losses.
    void feed(const std::uint8_t* bytes, std::size_t count) override;
    void release_decoded() override;
    // The end of the bytes stands in for the next registration.
    void finish_input() override;

    // Decodes the record at record_start, whose buffer ends just after the
    // registration at next_record_start. Throws brinmar::failure when the
    // record is lost.
    void decode_record();
    // Drops p on a bad checksum, counted as lost; otherwise calibrates it (with the
    // counts decode_record read) and appends it to packets and its record to
    // records. The labels show the newest
    // record once feed has taken in its chunk (a chunk may hold thousands of
    // records, and only the last texts are ever seen).
    void convert_record(packet p);
    bool checksum_ok(const packet& p) const;

    std::int32_t record_start = 0;
    std::int32_t next_record_start = 0;
    int match_state = 0;  // progress through FF 00 FF 00
    serial_port_name port_number;
    std::unique_ptr<ACR_Helper> status;

    static constexpr std::size_t max_poll_bytes = 2048;

private:
    void show_status();
    // Appends `count` bytes to the window and decodes what they complete.
    void scan(const std::uint8_t* bytes, std::size_t count);
    // Where the bytes still needed begin.
    std::size_t unfinished_start() const;

    // The counts of the record being decoded; they become the packets'
    // newest counts when the record is accepted.
    packet_counts counts_;

    struct label_state {
        bool progress = false;  // a record was attempted
        bool record = false;    // a record was accepted
        std::uint32_t time_stamp = 0;
        std::uint32_t serial = 0;
        double internal_temp = 0.0, external_temp = 0.0;
    } labels_;
    std::string label_text_;

    // Where the record that record_start opens ends, once it has been
    // decoded and accepted; 0 otherwise.
    std::size_t accepted_record_end_ = 0;
    // Why the record being decoded is lost, should decode_record throw.
    std::uint64_t decoder_losses::*loss_reason_ = &decoder_losses::cut;
};

// Size in bytes of a continuous-spectrum record with n channels.
constexpr std::size_t hyp_record_size(std::size_t n) { return 35 + 8 * n; }

}  // namespace brinmar
