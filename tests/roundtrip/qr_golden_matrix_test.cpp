// Whole QR Code symbols pinned module by module, one per version group. A
// reader's error correction hides a few wrong modules, so these catch what a
// decode cannot: any change in placement, masking, format or version
// information or codeword order shows as a changed row.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "qrsym/workspace.h"
#include "support/symbol_images.h"

namespace {

// One pinned symbol: the request on one side, the expected matrix on the other. EncodeRows turns
// the request into rows of the same form, and the test compares the two as lists of strings. The
// name serves failure messages and takes no part in the encoding.
struct Golden {
    const char* name;
    // Measured with strlen and compared as a C string, so a payload with a zero byte inside can't
    // be pinned in this form.
    const char* data;
    // Used as a fixed version, so it also settles how many rows an entry needs: 17 + 4 * version,
    // which is 21 for version 1, 57 for version 10 and 125 for version 27.
    int version;
    // Error correction in rising order: 0 is L, 1 is M, 2 is Q and 3 is H. The entries use 1 to 3.
    int level;
    // The entries use 0 for alphanumeric, 1 for byte and 4 for automatic mode.
    int mode;
    // One hex string per module row, top row first; the leftmost module is
    // the most significant bit, the row padded with light modules to whole
    // hex digits.
    std::vector<std::string> rows;
};

// The bitmap export at one pixel per module and no margin: the matrix itself.
std::vector<std::string> EncodeRows(const Golden& g, std::string* decoded) {
    // InitWorkSpace comes first because it fills the fields with defaults; the settings below then
    // replace the ones this request cares about. In the other order the defaults would win.
    WorkSpace ws;
    InitWorkSpace(&ws);
    // The copy leaves out the terminating zero, so the cleared buffer has to supply it. This needs
    // data shorter than szData. No nDataLength is set here, unlike in the property test, whose
    // payloads may hold zero bytes.
    std::memset(ws.szData, 0, sizeof ws.szData);
    std::memcpy(ws.szData, g.data, std::strlen(g.data));
    ws.nVersion = g.version;
    // With the automatic search off, the symbol has the pinned size even where a smaller one would
    // do: the 56 characters of the version 27 entry would fit a far smaller symbol, and that would
    // leave the version group untested.
    ws.bAutoVersion = 0;
    ws.nEcLevel = g.level;
    ws.nMode = g.mode;
    // With no margin and one pixel per module, pixel (x, y) is the module in column x of row y.
    // Any other values would add or repeat pixels, and the row count would no longer match 17 + 4
    // * version.
    ws.nMargin = 0;
    ws.nModuleSize = 1;
    // Whatever the encoder prints is captured and dropped to keep the test log readable. The
    // capture ends before the null check, so it is closed on both paths; gtest allows just one
    // stdout capture at a time.
    testing::internal::CaptureStdout();
    HBITMAP bitmap = QRCodeEncode2Bitmap(&ws);
    testing::internal::GetCapturedStdout();
    std::vector<std::string> rows;
    // A failed encode gives an empty list and leaves *decoded as it was. The caller's check of the
    // row count then reports it, since every version has at least 21 rows.
    if (bitmap == nullptr) return rows;
    const qrsym_test::GrayImage image = qrsym_test::BitmapToImage(bitmap);
    FreeWorkSpace();
    static const char kHex[] = "0123456789abcdef";
    // Packs four modules into each hex digit, leftmost first. The width is 17 + 4 * version, one
    // more than a multiple of four, so the last digit holds one real module and three padding bits
    // and can be only 0 or 8. The top row of version 1 is fe2bf8: seven dark modules for the left
    // finder edge, a light one, the bits between, then seven dark modules for the right finder
    // edge and the padding.
    for (int y = 0; y < image.height; ++y) {
        std::string row;
        for (int x = 0; x < image.width; x += 4) {
            int nibble = 0;
            // The width test stands before the pixel read, so columns past the right edge count as
            // light without being looked up. For version 1, x = 20 reads one pixel and pads three.
            // A gray value below 128 is dark.
            for (int i = 0; i < 4; ++i)
                nibble = nibble << 1 | (x + i < image.width && image.at(x + i, y) < 128 ? 1 : 0);
            row += kHex[nibble];
        }
        rows.push_back(row);
    }
    // The same matrix again, one character per module and without padding, because the hex rows
    // would add light columns that are no part of the symbol. Decoding it ties the pinned rows to
    // the payload: a table recorded from a wrong symbol would otherwise agree with itself.
    std::vector<std::string> text;
    for (int y = 0; y < image.height; ++y) {
        std::string line;
        for (int x = 0; x < image.width; ++x) line += image.at(x, y) < 128 ? '1' : '0';
        text.push_back(line);
    }
    *decoded = qrsym_test::DecodeZxing(qrsym_test::RowsToImage(text)).bytes;
    return rows;
}

// Formats rows the way the table below writes them, each quoted, indented and followed by a comma.
// After an intended change of the encoder, the text of a failure can therefore take the place of
// the old rows.
std::string Listing(const std::vector<std::string>& rows) {
    std::string out;
    for (const auto& r : rows) out += "             \"" + r + "\",\n";
    return out;
}

// Built once, on the first call, and shared by reference afterwards. The versions fall in the
// three groups 1 to 9, 10 to 26 and 27 to 40, which differ in the width of the character count: a
// byte segment has 8 bits for it in version 1 and 16 in version 10. Version 1 has neither
// alignment patterns nor version information, while the other two have both. A new entry needs 17
// + 4 * version rows, each with that number divided by four and rounded up in hex digits: 6, 15
// and 32 digits here.
const std::vector<Golden>& Goldens() {
    // clang-format off
    static const std::vector<Golden> goldens = {
        {"version 1-M alphanumeric",
         "HELLO WORLD",
         1, 1, 0,
         {
             "fe2bf8",
             "824208",
             "ba3ae8",
             "ba2ae8",
             "ba1ae8",
             "82e208",
             "feabf8",
             "002000",
             "96dd00",
             "789088",
             "56f650",
             "d10f38",
             "4f53a8",
             "0086b8",
             "fe1b28",
             "82e340",
             "ba6f68",
             "baa758",
             "ba7748",
             "8238c8",
             "fec540",
         }},
        {"version 10-Q automatic",
         "qrsym 0123456789 MIXED data, https://example.com/a?b=c",
         10, 2, 4,
         {
             "fea3aee4c4273f8",
             "8251aede9045208",
             "bab2db44b1a72e8",
             "bafadab959712e8",
             "ba042efe07512e8",
             "82e251625356208",
             "feaaaaaaaaaabf8",
             "00a7f36291d0800",
             "578a463f8520f68",
             "60bf9768bdc3250",
             "87d6d1b893f9860",
             "e9f54d9b44ea290",
             "4f65e402710edf0",
             "3c3b30a2fc36920",
             "1e5deb1560e10c8",
             "4d83a2522150c28",
             "b727382c2967a28",
             "e03d87d0b690610",
             "7a97ba4b2bf3ef0",
             "91cf587374b76c0",
             "a33922c9e240aa0",
             "fc7e76e45da2250",
             "b797fbf254ba678",
             "60f0edf7577b718",
             "32c827e3ef11f68",
             "609aa7b9e129100",
             "ef9b6ffffd7bfd8",
             "28fec5e38b4c898",
             "0a85f1eaadc5ac0",
             "28f227e269948d8",
             "2ff92bfe7b7efb0",
             "38d672faf880c08",
             "33314d5514d97f8",
             "9060e9d8ac7b700",
             "a3dd3f286a39118",
             "2ce1abcb291c708",
             "4a3d0a8b110e4e8",
             "79dfef500f27240",
             "3ee7639c3907638",
             "48494679c2354d8",
             "836c3758cc04760",
             "54238dfcd0740e8",
             "1e793d03eab6e08",
             "091e619382c7eb0",
             "ffeea22a18bace0",
             "50babda5a5dcf40",
             "a6f31a848f65268",
             "f95ccf78c368710",
             "02e4f13ef588ff8",
             "00b001e378368a8",
             "fe8db1aa67e7ac8",
             "829e9e6224518b8",
             "ba604a7fa8e2fa8",
             "bab68252b0142f8",
             "ba15f47eaff5188",
             "82c4f57c16d7ea0",
             "fe3c0d0182a60f0",
         }},
        {"version 27-H byte",
         "The quick brown fox jumps over the lazy dog; 0123456789.",
         27, 3, 1,
         {
             "fe3fd3d7d813d205ee9635fc584a5bf8",
             "82c9dd42bb5c9d132b9c6829059f6208",
             "ba63da173c5be21105e4e80405b592e8",
             "ba387a52a0e8d65511c19f5572e0c2e8",
             "ba3855d4f917568fed14b5f8d84a72e8",
             "82cedcc08bdb9918aa19e988059f7208",
             "feaaaaaaaaaaaaaaaaaaaaaaaaaaabf8",
             "00e659168c5e648881e3e98905b5c000",
             "0f40052eff142d3fef3ce0ff0f1f4310",
             "f13fd354d893d28d6c9635fa5e4a1070",
             "1f3622b944a36273d46397507860bd58",
             "1563da16bc5be31c81e4e80707b5d788",
             "af4585295f1728b0ee3e6029891f5b20",
             "f43e55d4d917568ded14b5fcd84a09f0",
             "1731223b44246674d5e717567860a658",
             "14e05916bc5e641901e2680303b5c708",
             "a74405af5f142c30ef3de02f8d1f4620",
             "f0bfd2d2d891d30f6c9635fada4a10f0",
             "2f30233d44a5e377d46397507870bad8",
             "15e1da90bc59621e81e5680707add788",
             "aec584295f15a930ee3ae0298f075d20",
             "e43e54d4d910560fed13b5fcde520ef0",
             "163123bb44246776d5e417567c60a4d8",
             "34615896bc58641f01e5e80303b5c188",
             "8644042f5f152d30ef3ae02f8b1b4120",
             "f13ed2d2d890520f6c92b5fade4a10f0",
             "2eb123bd44a46376d46597507c70bad8",
             "14e1da90bc58621e81e5e80701abd788",
             "afc484295f15a9304e3be0298d015d20",
             "e53f56d4d911d60fcd13b5fcd8500ef0",
             "17b0a5bb4425e77634e497467a64a4d8",
             "3561da96bc59641e20e5e81b05b7c188",
             "8fc4842fff142d3fcf3a60ff8b1d4fa0",
             "f8bf56d28891d2188c93348ade4e08f0",
             "2ab0a5bdac25637af46496a86c74aad8",
             "18e05a908c58621880e5e88f19abd888",
             "afc58428ff14ad2feeba66f995074fa0",
             "e49ed6d5d910d209ad1335b4c0540170",
             "1f7025bb242563683564949e7a60a758",
             "3c815a97c5d862070165eb5305b7ca88",
             "8e84042f4634ad294e3a617f8b195820",
             "f0df56d3d8b0d2096c9331aade4c1d70",
             "231025bd25a56368546494806c76a958",
             "18c15a91c55862062165ef4719a9d488",
             "aee4042947d4ad28eefa616795074620",
             "e09f56d1d8b0d208ad1331b2c0520170",
             "137025bf25256368358494987a60b758",
             "38815a87c5386206e145eb5705b5c288",
             "8ea404394754ad28cfba617f8b195820",
             "f0bf56c9d910d210ec9335aade4c1570",
             "035025b72485637995a496806c6eb958",
             "18815a87c578621ea105e94719b1c488",
             "aee4243147d4ad20ef9a676795175e20",
             "d0df56c1d830d210acd333b2c04a1970",
             "235065bf24a56369b5c480987a78bf18",
             "28c13a87c5386206e105f55705b5c288",
             "8e84243947b4ad28cf9a797f8b195800",
             "e0ff56c9b810f210ecb32daade5c1d30",
             "031025b744c55379958486806c7ebf78",
             "08a15a87c558721ea165f14719b1c2c8",
             "bfe40431ffb49d2fef9a3fff930f5fc0",
             "d8df36c08850d218acd36a8ac64208b0",
             "0ad05dbeaca56b6ab5e480a87c68aad8",
             "38c132868d184208e165948f01a5d8c8",
             "8f847438ffb4a53fcfda19ff8b095f80",
             "dcff7ec94010f210ecb36c62de4c1850",
             "0f102db704c553771584c6486476b2f8",
             "2121628705581219a105f11f19a9c708",
             "a76424513fb4bd396f9a7faf8b074d40",
             "dcdf0ec12050d218acd34a7ad6521810",
             "0f503dbf64a50b6735ece0506470b2b8",
             "214132a765182209e175d50709adc768",
             "a70474195fb4c5514fd259b793014d60",
             "dcff7e896010b270ecab6c7ac6541870",
             "0f100db724d51317158ca6507476b2d8",
             "212122c745487279a11dd10f09a9c708",
             "a76424715fb49d392f821fb793014d20",
             "dcdf0ec12040b2188cc36a6ad6541800",
             "0f583ddf24a56b6775ec80407476b2a0",
             "215132cf250062298175950709a9c770",
             "a704747127b4c5712fd279b7f3014d78",
             "dcf77ea91800b2488cab2c7a8e541870",
             "0f080daf3cd5132f758c86584c76b2d8",
             "212122bf5d487279811d910739a9c708",
             "a734242967b49d292f821fb793014d20",
             "dcd70ed96840b2188cc36b6aa6541800",
             "0f383d9f3ca56b4f7dec81c04c76b2a0",
             "213132b73d0062598975948779a9c770",
             "afa47471ffb4c51fb7d27effd3014ff8",
             "d8d77ee08840b27894ab2a8ac65418f0",
             "0aa80dceacf5034ae58c81a84c77aad8",
             "28a122c78d087208991d958f79a84888",
             "afb42420ffb49d7fb7e21fffb300cfa0",
             "d5570ec92040a26114a36b3a86559d00",
             "0338359664e5636f7d8c80180c76afa0",
             "2d313ab73d006a770935944f79a9c2f0",
             "aea4646827b4c51637f27e67f30150f8",
             "d55766e96040aa6114ab2abaa6541d70",
             "03280dd614f51b47658c81980c37afd8",
             "2d2122d73d08721f193d95cf59884288",
             "aeb4642847b48d7637e21ee79300d0a0",
             "d5572ec92040b27914a36b3ac6159d00",
             "03387d9664e56b7f7d9c80186c36afa0",
             "2d3132b73d00626f0935944f19c9c2f0",
             "aea47c6827b4e51637fa7e67f30150f8",
             "d55736e96040fa7914b32abaa6141d10",
             "032875d614fd435f659c81980d37afb8",
             "2d2122d73d10020f192595cf584842e8",
             "aeb46c2847a4e57637fa3e8792c0d0e0",
             "d5573ec92050fa7914ab6b7ac7959d18",
             "0330759664ed437f7d9c80386c76afb8",
             "2d392ab73d00026f0935d44f1989c2e0",
             "eebc646821ace51637ea3e27f36110f0",
             "d54f2ee96040fa7914a36afaa6343d08",
             "4f3075d612e5435f659c81f80d178fa8",
             "ad312ad75908020f1935d58f586862f0",
             "82b46468fdb4e57fb3ea3eff9280fff0",
             "00cf2ec88c40fa7892bb6b8ac7d58898",
             "fea875f6aefd436ae59c80a86c768aa8",
             "82a12ab78b1802788b3dd58f19a9e8e0",
             "babc6469f9b4e56fa5e23ffff3617ff8",
             "ba4f2ec94250fa360ea36ba2a6342880",
             "ba3875f6b8fd436ef39c81810d1602b8",
             "82212ab74508022f113dd5fed869f7f8",
             "fe246468b1bce568a5e23ed612813d70",
         }},
    };
    // clang-format on
    return goldens;
}

TEST(QrGoldenMatrix, EveryModuleAsPinned) {
    // The checks run from coarse to fine. A wrong row count means no symbol or the wrong version,
    // a wrong decode means a symbol that can't be read as its data, and a mismatch in the rows
    // alone means a symbol that still reads but is laid out differently.
    for (const Golden& g : Goldens()) {
        // Fresh for each entry, so a decode left over from the one before can't pass for this one.
        std::string decoded;
        const std::vector<std::string> rows = EncodeRows(g, &decoded);
        // An assertion, so it ends the whole test and later entries go unchecked. The two
        // expectations below let the loop go on, and one run lists every changed matrix.
        ASSERT_EQ(rows.size(), static_cast<size_t>(17 + 4 * g.version)) << g.name;
        EXPECT_EQ(decoded, g.data) << g.name;
        EXPECT_EQ(rows, g.rows) << g.name << ":\n" << Listing(rows);
    }
}

}  // namespace
