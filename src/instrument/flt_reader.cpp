#include "instrument/flt_reader.h"

namespace brinmar {

flt_reader::flt_reader(serial_link_factory make_link, std::unique_ptr<ACR_Helper> status_sink)
    : parent_reader(std::move(make_link)), status(std::move(status_sink)) {
    device_num_wl = 9;
}

void flt_reader::load_devfile(const std::string&) {}
void flt_reader::save_raw(const std::string& path) { write_rx_bytes(path); }
void flt_reader::set_port(const serial_port_name& port) { port_number = port; }
void flt_reader::start() {}
void flt_reader::poll() { poll_link(max_poll_bytes); }
void flt_reader::stop() {}
void flt_reader::feed(const std::uint8_t*, std::size_t) {}
void flt_reader::release_decoded() {}

}  // namespace brinmar
