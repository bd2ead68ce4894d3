// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include "data/data_set.h"
#include "data/text_file.h"
#include "instrument/number_text.h"

namespace brinmar {

namespace {

// Six significant digits for every number in the processing lines.
std::string number(double value) { return general_text(value, 6); }

// Every test's thresholds, as the flags were made with them.
std::string quality_thresholds_line(const quality_settings& q) {
    return "Processing: flag thresholds, a and c in 1/m: gross range fail outside " + number(q.fail_min) + " to " +
           number(q.fail_max) + ", suspect outside " + number(q.suspect_min) + " to " + number(q.suspect_max) +
           "; spike (departure from the mean of the two neighbours, the largest of three in a row) suspect above " +
           number(q.spike_suspect) + ", fail above " + number(q.spike_fail) + "; flat line suspect after " +
           std::to_string(q.flat_suspect) + ", fail after " + std::to_string(q.flat_fail) +
           " values within " + number(q.flat_tolerance) + "; time gap suspect above " + number(q.max_gap_ms) +
           " ms, fail where time runs back; a value that is not finite: missing.";
}

}  // namespace

// Kept apart from the standard header lines so that a file written with all
// of this switched off is unchanged, and readers skip them by their prefix.
std::vector<std::string> HYP_Data::processing_lines() const {
    std::vector<std::string> lines;
    if (do_residual) {
        const std::vector<double> wavelengths(a_wl.begin(), a_wl.end());
        // The reference written is the a channel residual_channels_for picks, not the wavelength
        // asked for; with no a wavelengths, the asked-for one stands.
        const double reference =
            wavelengths.empty() ? residual.reference_nm : wavelengths[residual_channels_for(wavelengths, residual).reference];
        lines.push_back("Processing: residual temperature and scattering correction (Slade et al. 2010) fitted from " +
                        number(residual.fit_from_nm) + " to " + number(residual.fit_to_nm) + " nm, reference " +
                        number(reference) + " nm, dT searched from " + number(residual.search_low) + " to " +
                        number(residual.search_high) + " C, widened up to +-" + number(residual.limit) +
                        " C; c interpolated to the a wavelengths; column dT in degrees C.");
        // The same count the header warns of, kept in the file as well.
        if (const std::size_t failures = residual_failures())
            lines.push_back(text_file::residual_failures_text(failures, records.size()));
    } else if (do_scat && scat_method == 4) {
        lines.push_back("Processing: Rottgers et al. 2013 scattering correction, attenuation tube acceptance e_c " +
                        number(rottgers.acceptance) + ", a(ref) = " + number(rottgers.coefficient) + " * a_m(ref)^" +
                        number(rottgers.exponent) + "; c interpolated to the a wavelengths.");
    }
    // The estimate is described only while the merged lag is still the estimated one; a lag
    // changed since falls to the plain line below.
    if (ctd_merged && !ctd_lag_estimated_from.empty() && ctd_merged_lag_ms == ctd_lag_estimated.lag_ms) {
        // An estimate of 0 is a result too: it is written like any other.
        lines.push_back("Processing: CTD rows merged at the record time plus a lag of " + number(ctd_merged_lag_ms) +
                        " ms, estimated by correlating the CTD temperature with " + ctd_lag_estimated_from +
                        ", " + lag_sense_text(ctd_lag_estimated) + " (correlation " + fixed_text(ctd_lag_estimated.correlation, 4) + ", " +
                        std::to_string(ctd_lag_estimated.pairs) + " points, lags searched from -" +
                        number(ctd_lag_estimated.searched_ms) + " to " + number(ctd_lag_estimated.searched_ms) +
                        " ms).");
    } else if (ctd_merged && ctd_merged_lag_ms != 0.0) {
        lines.push_back("Processing: CTD rows merged at the record time plus a lag of " + number(ctd_merged_lag_ms) +
                        " ms.");
    }
    // Binning that leaves flagged records out needs the thresholds on record even when no flag
    // column is written.
    if (do_flags || (do_bin && flags_exclude)) {
        std::string line = "Processing: QARTOD-style flags (1 pass, 3 suspect, 4 fail, 9 missing)";
        // The flag column exists only in unbinned output, matching the header's titles.
        if (do_flags && !do_bin) line += " in column flag";
        if (do_bin && flags_exclude) line += "; records flagged 4 or 9 left out of the bins";
        lines.push_back(line + ".");
        lines.push_back(quality_thresholds_line(quality));
    }
    if (do_bin) {
        std::string line = "Processing: binned every ";
        // The bin is either a span of record time in seconds or a count of records.
        line += binning.by_time ? number(binning.seconds) + " s of record time" : std::to_string(binning.points) + " records";
        line += binning.statistic == bin_statistic::median ? ", median" : ", mean";
        line += " per bin; sd_ columns hold the sample standard deviation (n - 1) in the bin, 0 for a bin of one "
                "record; n the records in the bin.";
        lines.push_back(line);
    }
    return lines;
}

}  // namespace brinmar
