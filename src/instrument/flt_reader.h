#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "instrument/acr_helper.h"
#include "instrument/parent_reader.h"

namespace brinmar {

// Reader of the nine-channel meter. Each 637-byte frame is
//   00 FF 00 FF | length 634 | BCD serial | model byte | 4 kept words |
//   10 x (time word, 18 three-byte signal counts) | 18 reference counts |
//   internal temperature | checksum | pad
// little-endian, and yields ten records. The decoder works in stages and stays
// at least 634 bytes behind the newest byte, so the last frame of a stream
// waits for the bytes after it. Where the stream is cut into chunks never
// changes what is decoded.
class flt_reader : public parent_reader {
public:
    explicit flt_reader(serial_link_factory make_link = {},
                        std::unique_ptr<ACR_Helper> status = std::make_unique<ACR_Helper>());

    // Every failure of the parse becomes "Unable to open Device File.".
    void load_devfile(const std::string& path) override;
    void save_raw(const std::string& path) override;
    void set_port(const serial_port_name& port) override;
    void start() override;
    // Feeds what has arrived, at most 4096 bytes a call.
    void poll() override;
    // Closing failures are swallowed.
    void stop() override;
    // Throws brinmar::failure "This is an hyp meter, not an flt!" or
    // "Pack record length not correct" out of the header stage; the bytes stay
    // received and the next feed goes on from where the stage left off.
    // Frames with a wrong checksum are dropped without a trace.
    void feed(const std::uint8_t* bytes, std::size_t count) override;
    void release_decoded() override;

    int mode = 0;  // 0 search, 1 header, 2 blocks, 3 references and checksum, 4 conversion
    std::int32_t read_pos = 0;      // next byte of rx_bytes to read
    int match_state = 0;            // progress through 00 FF 00 FF
    std::int32_t record_start = 0;  // first registration byte of the frame being read
    std::int32_t checksum_end = 0;  // just past the checksummed bytes
    int block_index = 0;
    std::int32_t wrap_count = 0;
    std::int32_t last_time_word = 0;
    packet frame_packet;
    serial_port_name port_number;
    std::unique_ptr<ACR_Helper> status;

    static constexpr std::size_t max_poll_bytes = 4096;
    static constexpr std::size_t frame_size = 637;
};

}  // namespace brinmar
