#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "instrument/acr_helper.h"
#include "instrument/parent_reader.h"

namespace brinmar {

// Where the device file's sorted a and c channels (the records' order) sit
// among a frame's 18 channel lines: channel k of a is line a_line[k].
struct flt_channel_lines {
    std::array<int, 9> a_line{}, c_line{};
};

// False unless `dev` has the shape of a parsed nine-channel device file,
// which conversion indexes without further checks; `lines` is then filled.
bool map_flt_channel_lines(const devfile& dev, flt_channel_lines& lines);

// Reader of the nine-channel meter. Each 637-byte frame is
//   00 FF 00 FF | length 634 | BCD serial | model byte | 4 kept words |
//   10 x (time word, 18 three-byte signal counts) | 18 reference counts |
//   internal temperature | checksum | pad
// little-endian, and yields ten records. The decoder works in stages and stays
// at least 634 bytes behind the newest byte, so the last frame of a stream
// waits for 634 further bytes or for finish_input. Where the stream is cut
// into chunks never changes what is decoded.
//
// Records: time in ms relative to the first record since start or
// release_decoded, the meter's 10 ms time words tracked
// across wraps; a and c (1/m) in the device file's sorted wavelength order,
// the internal-temperature compensation taken away. Each record gets its own
// copy of the frame's packet, whose ext_temp is NaN (the frame carries none);
// packets keeps the newest, with the frame's counts.
// Labels: the serial once a header is accepted; internal temperature, an
// empty external temperature and the running time once a frame is converted.
// They are shown when feed or finish_input returns or throws, with the newest
// values: a chunk may hold many frames, and only the last texts are seen.
class flt_reader : public parent_reader {
public:
    explicit flt_reader(serial_link_factory make_link = {},
                        std::unique_ptr<ACR_Helper> status = std::make_unique<ACR_Helper>());

    // Accepts only a nine-channel device file; every failure, and a
    // continuous-spectrum file, becomes "Unable to open Device File.", and
    // dev is then left as it was.
    void load_devfile(const std::string& path) override;
    // Throws "Unable to open file for saving." when the file cannot be created.
    void save_raw(const std::string& path) override;
    void set_port(const serial_port_name& port) override;
    // Clears the session and the decoder and opens the link at the device
    // file's speed; an open failure propagates ("Could Not Open COM3").
    void start() override;
    // Feeds what has arrived, at most 4096 bytes a call.
    void poll() override;
    // Closing failures are swallowed.
    void reopen() override;
    void stop() override;
    // Throws brinmar::failure "This is an hyp meter, not an flt!" or
    // "Pack record length not correct" out of the header stage, and
    // "No nine-channel device file is loaded." (the frame is dropped) when a
    // frame is due for conversion without one; the bytes stay received and
    // the next feed (even of no bytes) goes on from where the stage left off.
    // Frames with a wrong checksum or a wrong length are counted as their
    // ten records lost.
    void feed(const std::uint8_t* bytes, std::size_t count) override;
    // Keeps the bytes of the frame being collected (or of a partly matched
    // registration); the next record starts a new time base.
    void release_decoded() override;
    // Runs the stages up to the last byte; throws as feed does.
    void finish_input() override;

    // Positions count bytes of rx_bytes and are 32-bit: between two releases (or since
    // start) a session holds less than 2 GiB.
    int mode = 0;  // 0 search, 1 header, 2 blocks, 3 references and checksum, 4 conversion
    std::int32_t read_pos = 0;      // next byte of rx_bytes to read (or, searching, to examine)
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

private:
    void reset_decoder();
    void run_stages();
    // Where the bytes still needed begin.
    std::size_t unfinished_start() const;
    void search(std::size_t limit);
    void read_header();
    void read_block();
    void read_references();
    void convert_frame();
    void show_status();
    void finish_stages();

    // The counts of the frame being read.
    packet_counts frame_counts_;
    // The next record starts a new time base: set by start and by a
    // release, not by whoever empties records to keep memory flat.
    bool new_time_base_ = true;

    struct label_state {
        bool serial = false;  // a header was accepted
        std::uint32_t meter_serial = 0, file_serial = 0;
        bool frame = false;  // a frame was converted
        double internal_temp = 0.0;
        std::int32_t time_ms = 0;
    } labels_;
    std::string label_text_;
    std::int32_t shown_lost_count_ = 0;
};

}  // namespace brinmar
