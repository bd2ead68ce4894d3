#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string_view>

namespace brinmar {

// What `brinmar-sim --help` prints.
inline constexpr std::string_view sim_help_text = R"(brinmar-sim - a simulated spectral absorption and attenuation meter

Plays the meter (a and c flow tubes) so that Brinmar, its tests and its
benchmarks run without one. The device file says which meter: HYP, the
continuous-spectrum model (one binary record per measurement, as many
channels as the file lists), or FLT, the nine-channel model (637-byte frames
of ten records). The meter looks at coastal sea water: a and c in 1/m with a
little noise, slowly drifting internal and external temperatures, time
stamps at the meter's own rate.

Usage:
  brinmar-sim --dev FILE (--pty | --port PATH | --out FILE.bin) [options]

Examples:
  brinmar-sim --dev examples/hyp_example.dev --pty
      Prints a pseudo-terminal's path (e.g. /dev/pts/4) alone on the first
      line; open that path in Brinmar as the meter's port. Ctrl-C ends.
  brinmar-sim --dev examples/flt_example.dev --port /dev/ttyUSB0
      Sends on a serial port (e.g. a null-modem cable to the computer
      running Brinmar) at the device file's baud rate. Ctrl-C ends.
  brinmar-sim --dev examples/hyp_example.dev --out capture.bin --seconds 60 \
              --truth capture.txt
      Writes one minute of meter time to a raw capture file at once, and in
      capture.txt what a reader must decode from it.
  brinmar-sim --dev examples/hyp_example.dev --pty --rate 200 --count 100 \
              --cut-every 7 --truth truth.txt
      A quick stream for a test: 100 records at 200 a second, every 7th cut
      short.

Meter:
  --dev FILE              the meter's device file (.dev), required: model
                          (HYP or FLT), serial number, wavelengths,
                          calibration and baud rate

Output, exactly one:
  --pty                   make a pseudo-terminal pair and print the path to
                          open, alone on the first line of standard output.
                          Sending starts only once someone has opened it. If
                          the reader closes it, the simulator carries on,
                          and whoever opens it next hears the records from
                          then on.
  --port PATH             send on an existing serial device, raw, 8N1, at
                          the device file's baud rate, from the start (a
                          meter sends whether or not anyone listens)
  --out FILE.bin          write a raw capture file, as fast as possible;
                          needs --count or --seconds
  A line (--pty, --port) stays open after the last record until Ctrl-C,
  SIGTERM or --close-after: closing it earlier would take away bytes the
  reader has not read yet.

Records:
  --rate R                records per second, 0.001 to 100000 (default 4
                          for HYP; 6 for FLT, whose frames of ten records
                          then come every 1.7 s). Time stamps follow the
                          rate, not the wall clock; high rates make quick
                          tests.
  --count N               records to send, then stay idle (FLT: rounded up
                          to whole frames); default: no end
  --seconds S             seconds of meter time to send: S x R records (FLT:
                          rounded up to whole frames)
  --seed N                seed of the noise, the drifts and the faults; the
                          same seed gives the same bytes (default 1)
  --clock-start-ms MS     the meter's clock at the first record, in
                          milliseconds since power-on (default 0). HYP time
                          stamps are 32-bit milliseconds; FLT time words
                          count 10 ms and wrap every 655.36 s.
  --truth FILE            write what a reader must decode from each record
                          sent (see Truth file)

Faults, for testing readers; all off by default. N counts records (HYP) or
frames (FLT); the N-th, 2N-th, ... are struck, so the first is always clean.
  --bad-checksum-every N  a wrong checksum: the reader drops it (counted)
  --bad-pad-every N       a pad byte that is not zero: HYP lost; FLT readers
                          do not check the pad
  --garbage-every N       1 to 64 random bytes after it, never 0x00 or 0xFF
  --cut-every N           cut short: HYP lost; FLT followed by 637 filler
                          bytes, and dropped
  --wrong-serial          a serial number one above the device file's
  --wrong-channels        HYP only: every record has one channel fewer than
                          the device file (all lost)
  --silence-after S       stop sending S seconds after the first record;
                          the line stays open
  --close-after S         close the line S seconds after the first record
                          (the reader sees it hang up), then end

Truth file: one comment line, then a line per record sent:
  seq fate time_ms a_1 ... a_N c_1 ... c_N
seq counts records from 0. fate: ok (decoded), dropped (rejected for its
checksum) or lost (rejected for anything else); a reader counts both in its
lost records, by reason. a and c in 1/m, in
the device file's wavelength order, to the last digit a reader computes.
time_ms: HYP the meter's time stamp; FLT, for ok records, the time a reader
gives them, counted from the first record it decodes.

Program:
  --help                  show this text and exit
  --version               show the version (and the commit the build was
                          made from) and exit

Exit status: 0 after Ctrl-C, SIGTERM, --close-after or a finished capture
file; 1 on an error, whose reason goes to standard error; 2 for a usage
error (an unknown option, a missing or bad value).
)";

}  // namespace brinmar
