/*
 * Checks PairingUrl, EncodeQr and QrSvg, which turn a pairing address into a square QR module grid
 * and that grid into an SVG.
 */
#include "web/PairingQr.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

TEST(PairingQr, TheAddressCarriesTheTokenOnlyInTheFragment) {
    // The token follows "#", and browsers do not send a URL's fragment to the server.
    EXPECT_EQ(PairingUrl("192.168.1.20:4053", "00112233445566778899aabbccddeeff"),
              "http://192.168.1.20:4053/#00112233445566778899aabbccddeeff");
}

TEST(PairingQr, APairingAddressMakesASquareCodeWithItsFinderPatterns) {
    const auto modules = EncodeQr("http://192.168.100.200:65334/#00112233445566778899aabbccddeeff");
    ASSERT_TRUE(modules);
    // Versions grow by 4 modules from 21.
    EXPECT_GE(modules->size, 21);
    EXPECT_EQ((modules->size - 21) % 4, 0);
    // dark holds one flag per module, size * size in all.
    ASSERT_EQ(modules->dark.size(), static_cast<std::size_t>(modules->size * modules->size));
    // The three finder patterns: a dark 7x7 ring with a dark 3x3 centre.
    for (const auto& [left, top] :
         {std::pair{0, 0}, {modules->size - 7, 0}, {0, modules->size - 7}}) {
        for (int i = 0; i < 7; ++i) {
            EXPECT_TRUE(modules->IsDark(left + i, top));
            EXPECT_TRUE(modules->IsDark(left, top + i));
        }
        EXPECT_FALSE(modules->IsDark(left + 1, top + 1));
        EXPECT_TRUE(modules->IsDark(left + 3, top + 3));
    }
}

TEST(PairingQr, SvgHasOneSquarePerDarkModuleInsideTheQuietZone) {
    const auto modules = EncodeQr("x");
    ASSERT_TRUE(modules);
    const std::string svg = QrSvg(*modules);
    // The quiet zone adds 4 modules on each side, so the view box is size + 8 wide.
    const std::string side = std::to_string(modules->size + 8);
    EXPECT_NE(svg.find("viewBox=\"0 0 " + side + " " + side + "\""), std::string::npos);
    std::size_t dark = 0;
    for (const bool module : modules->dark)
        dark += module ? 1 : 0;
    std::size_t squares = 0;
    // Each dark module is drawn as one unit square ending in h1v1h-1z, so counting that text
    // counts squares.
    for (std::size_t at = svg.find("h1v1h-1z"); at != std::string::npos;
         at = svg.find("h1v1h-1z", at + 1))
        ++squares;
    EXPECT_EQ(squares, dark);
    // The first finder's corner module sits at (4, 4), pushed in by the quiet zone.
    EXPECT_NE(svg.find("M4 4h1v1h-1z"), std::string::npos);  // the corner of the first finder
}

TEST(PairingQr, TextBeyondTheLargestCodeHasNone) {
    // 4000 bytes exceed the byte-mode capacity of the largest QR version, so an empty optional
    // comes back.
    EXPECT_FALSE(EncodeQr(std::string(4000, 'x')));
}

}  // namespace
}  // namespace zorva
