// Which channels of a sweep are stations.
#include "scan/BandScan.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace {

// One row of the peak table: a sweep given as bare levels, the two thresholds, and the channels
// that should come out as stations.
struct PeakCase {
    const char* name;
    std::vector<int> snr;  // one per channel, channels 100, 101, ...
    std::vector<int> rssi; // same length; empty: 20 everywhere
    std::uint32_t snrThreshold;
    // Unsigned, so a threshold of -1 arrives as 4294967295, which no level in the table reaches.
    std::uint32_t rssiThreshold;
    std::vector<int> peaks; // channels
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PeakCase.
void PrintTo(const PeakCase& c, std::ostream* os) {
    *os << c.name;
}

// The index becomes the channel, so snr[2] lands on 102. A non-empty rssi shorter than snr would
// be read past its end.
std::vector<ScanPoint> sweepOf(const PeakCase& c) {
    std::vector<ScanPoint> out;
    for (std::size_t i = 0; i < c.snr.size(); ++i)
        out.push_back({100 + static_cast<int>(i), c.snr[i], c.rssi.empty() ? 20 : c.rssi[i]});
    return out;
}

class Peaks : public ::testing::TestWithParam<PeakCase> {};

TEST_P(Peaks, AreTheLocalMaximaMeetingBothThresholds) {
    const PeakCase& c = GetParam();
    std::vector<int> found;
    for (const ScanPoint& p : findPeaks(sweepOf(c), c.snrThreshold, c.rssiThreshold))
        found.push_back(p.channel);
    // Vector equality also checks order: stations must come out by rising channel, each once.
    EXPECT_EQ(found, c.peaks);
}

// With equal SNR on 101 and 102, equal RSSI gives the lower middle, 101, while RSSI 16 against 18
// moves the peak to 102. A level equal to its threshold passes.
const PeakCase kPeakCases[] = {
    {"OnePeakWithItsSlopes", {1, 5, 20, 9, 1}, {}, 8, 15, {102}},
    {"SlopesAboveTheThresholdStillCountOnce", {9, 12, 30, 14, 10}, {}, 8, 15, {102}},
    {"APlateauCountsOnceAtItsMiddle", {1, 20, 20, 20, 1}, {}, 8, 15, {102}},
    {"AnEvenPlateauTakesTheLowerMiddle", {1, 20, 20, 1}, {}, 8, 15, {101}},
    {"TwoPeaksApartAreTwoStations", {1, 20, 3, 25, 1}, {}, 8, 15, {101, 103}},
    {"TheRssiBreaksAnSnrTie", {1, 20, 20, 1}, {2, 16, 18, 2}, 8, 15, {102}},
    {"BelowTheSnrThreshold", {1, 7, 1}, {}, 8, 15, {}},
    {"BelowTheRssiThreshold", {1, 30, 1}, {2, 14, 2}, 8, 15, {}},
    {"ExactlyAtBothThresholds", {1, 8, 1}, {2, 15, 2}, 8, 15, {101}},
    {"PeaksAtTheEdgesOfTheSweep", {20, 1, 1, 22}, {}, 8, 15, {100, 103}},
    {"AFlatSweepAboveTheThresholdsIsOneStation", {10, 10, 10}, {}, 8, 15, {101}},
    {"ANegativeThresholdIsNeverMet", {1, 200, 1}, {2, 31, 2}, static_cast<std::uint32_t>(-1), 0, {}},
    {"AnEmptySweep", {}, {}, 0, 0, {}},
};

// Row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Peaks, ::testing::ValuesIn(kPeakCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Channels step by 0.05 MHz from 64, so 754 gives 64 + 37.70 = 101.70. Two decimals are kept even
// for whole values, and the last row also ends in CRLF.
TEST(ScanCsv, HeaderThenChannelMhzWithADotSnrAndRssi) {
    const std::vector<ScanPoint> sweep = {{0, 1, 2}, {754, 40, 28}, {880, 3, 4}};
    EXPECT_EQ(writeScanCsv(sweep), QByteArray("Channel,MHz,SNR,RSSI\r\n"
                                              "0,64.00,1,2\r\n"
                                              "754,101.70,40,28\r\n"
                                              "880,108.00,3,4\r\n"));
}

} // namespace
