// The program's pictures as the program finds them among its resources, read
// through the platform's BMP reader: size, depth, palette, background, and a
// subject with a drop shadow.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

#include "graphics/bmp.h"
#include "hkl.h"
#include "resources.h"

namespace {

using pm::graphics::Rgba;

// The order counts, since the vectors are compared entry by entry. Entry 7 is the light grey of
// kBackground, 204 in each channel, and entry 8 is the grey of kShadow.
const std::vector<Rgba> kStandardPalette = {
    {0, 0, 0, 255},       {128, 0, 0, 255},   {0, 128, 0, 255},   {128, 128, 0, 255},
    {0, 0, 128, 255},     {128, 0, 128, 255}, {0, 128, 128, 255}, {204, 204, 204, 255},
    {128, 128, 128, 255}, {255, 0, 0, 255},   {0, 255, 0, 255},   {255, 255, 0, 255},
    {0, 0, 255, 255},     {255, 0, 255, 255}, {0, 255, 255, 255}, {255, 255, 255, 255},
};
constexpr Rgba kBackground{204, 204, 204, 255};
constexpr Rgba kShadow{128, 128, 128, 255};

// The edges start inside out, so the first add sets all four. They are inclusive: a single pixel
// at (3, 5) gives left and right 3, top and bottom 5. While count is 0 the edges mean nothing.
struct Box {
    int left = 1 << 20;
    int top = 1 << 20;
    int right = -1;
    int bottom = -1;
    int count = 0;

    void add(int x, int y) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
        ++count;
    }
};

// Visits each pixel and takes exact matches of the whole colour, alpha included.
Box where(const pm::graphics::Bitmap& bitmap, Rgba colour) {
    Box box;
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            if (bitmap.at(x, y) == colour) {
                box.add(x, y);
            }
        }
    }
    return box;
}

TEST(ProgramPictures, AreSixteenColourBitmapsOfTheirSizeOnLightGreyWithADropShadow) {
    const struct {
        const char* what;
        ULONG type;
        ULONG id;
        int width;
        int height;
        Rgba subject;
    } pictures[] = {
        {"the notice box's exclamation mark", RT_BITMAP, IDB_NOTICE, 32, 72, {255, 0, 0, 255}},
        {"the query box's question mark", RT_BITMAP, IDB_QUERY, 45, 65, {0, 255, 0, 255}},
        {"the program's icon", RT_POINTER, ID_MAIN_WINDOW, 32, 32, {255, 255, 0, 255}},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.what);
        // Registered under the program's own module before main ran.
        const PMRESOURCE* resource = PmFindResource(NULLHANDLE, p.type, p.id);
        ASSERT_NE(resource, nullptr);
        // The span joins the resource's address with its length in bytes, so the reader is told
        // where the data ends.
        auto bitmap = pm::graphics::decodeBmp(std::span(static_cast<const std::uint8_t*>(resource->pv),
                                                        static_cast<std::size_t>(resource->cb)));
        ASSERT_TRUE(bitmap.has_value());
        EXPECT_EQ(bitmap->width, p.width);
        EXPECT_EQ(bitmap->height, p.height);
        EXPECT_EQ(bitmap->bitsPerPixel, 4);
        EXPECT_EQ(bitmap->palette, kStandardPalette);

        // The first element names std::pair so that the bare braces after it can take its type.
        for (auto [x, y] :
             {std::pair{0, 0}, {p.width - 1, 0}, {0, p.height - 1}, {p.width - 1, p.height - 1}}) {
            EXPECT_EQ(bitmap->at(x, y), kBackground) << "corner " << x << ", " << y;
        }
        Box subject = where(*bitmap, p.subject);
        Box shadow = where(*bitmap, kShadow);
        // The division is in whole numbers: 32 by 72 is 2304 pixels, a tenth is 230, so at least
        // 231 must have the subject's colour.
        EXPECT_GT(subject.count, p.width * p.height / 10) << "the subject fills a good part of the picture";
        // ASSERT, because without a shadow pixel the box still has its starting edges and the
        // comparisons below would say nothing.
        ASSERT_GT(shadow.count, 0);
        // The shadow falls below and to the right of the subject.
        EXPECT_GT(shadow.right, subject.right);
        EXPECT_GT(shadow.bottom, subject.bottom);
        // Equality is allowed on these two sides, since a shadow may begin in the same column or
        // row as the subject.
        EXPECT_GE(shadow.left, subject.left);
        EXPECT_GE(shadow.top, subject.top);
    }
}

TEST(ProgramResources, TheRegisteredTableIsTheProgramsOwn) {
    ULONG count = 0;
    const PMRESOURCE* table = hklResources(&count);
    ASSERT_NE(table, nullptr);
    std::vector<std::pair<ULONG, ULONG>> held;
    for (ULONG i = 0; i < count; ++i) {
        held.emplace_back(table[i].type, table[i].id);
        // Compares addresses: the lookup must give this very entry and no copy. It also fails if
        // an earlier entry had the same type and id. The id alone is no key, as the menu and the
        // icon share ID_MAIN_WINDOW.
        EXPECT_EQ(PmFindResource(NULLHANDLE, table[i].type, table[i].id), &table[i]) << table[i].id;
        EXPECT_GT(table[i].cb, 0u);
    }
    const std::vector<std::pair<ULONG, ULONG>> expected = {
        {RT_MENU, ID_MAIN_WINDOW}, {RT_POINTER, ID_MAIN_WINDOW}, {RT_DIALOG, IDD_PRODUCT_INFO},
        {RT_DIALOG, IDD_ENTRY},    {RT_DIALOG, IDD_QUERY_BOX},   {RT_DIALOG, IDD_NOTICE_BOX},
        {RT_DIALOG, IDD_MANUAL},   {RT_BITMAP, IDB_NOTICE},      {RT_BITMAP, IDB_QUERY},
    };
    // Compares the order as well as the contents, so a resource added to the table needs its place
    // in the list above.
    EXPECT_EQ(held, expected);
}

}  // namespace
