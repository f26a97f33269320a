// The built-in pictures: sizes, transparency where the ground shows, and
// colours that match their meaning.
#include <gtest/gtest.h>

#include <wx/image.h>

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "images.h"
#include "voro_bitmap.h"

namespace {

// A pixel with alpha 1 to 128 falls in neither count, so opaque and transparent together can be
// less than the picture's area. That keeps soft edges out of both the coverage checks and the
// colour sums.
struct pixel_census {
    int opaque = 0;       // alpha above half
    int transparent = 0;  // alpha 0
    long red = 0, green = 0, blue = 0;  // sums over the opaque pixels
};

pixel_census census(const voro_bitmap& picture) {
    pixel_census c;
    for (int y = 0; y < picture.GetHeight(); y++) {
        for (int x = 0; x < picture.GetWidth(); x++) {
            uint32_t p = picture.row(y)[x];
            if (voro_bitmap::alpha_of(p) == 0)
                c.transparent++;
            // The sums take the colours of mostly solid pixels alone, so faint edge pixels cannot
            // shift an average. Alpha 128 itself does not count, 129 does.
            if (voro_bitmap::alpha_of(p) > 128) {
                c.opaque++;
                c.red += voro_bitmap::red_of(p);
                c.green += voro_bitmap::green_of(p);
                c.blue += voro_bitmap::blue_of(p);
            }
        }
    }
    return c;
}

class BuiltInPictures : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler list belongs to wxImage and outlives a test, so the PNG handler is added
        // when none is registered yet. wxImage takes ownership of it.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        construct_all_images();
    }
};

}  // namespace

TEST_F(BuiltInPictures, HaveTheirSizesAndAreDrawn) {
    const struct {
        const char* name;
        voro_bitmap* picture;
        int w, h;
        int min_opaque;
    } cases[] = {
        {"logo", morvane_logo_bitmap, 192, 43, 1500},
        {"padlock", lock_bitmap, 21, 21, 150},
        {"not wielding", icon_bitmaps[ICON_NOT_WIELDING], 17, 17, 100},
        {"asleep", icon_bitmaps[ICON_ASLEEP], 17, 17, 40},
        {"burning hands", icon_bitmaps[ICON_BURNING_HANDS], 17, 17, 100},
        {"shocking grasp", icon_bitmaps[ICON_SHOCKING_GRASP], 17, 17, 100},
        {"sickening touch", icon_bitmaps[ICON_SICKENING_TOUCH], 17, 17, 100},
    };
    for (const auto& c : cases) {
        // An ASSERT, because the lines below dereference the pointer. A missing picture therefore
        // ends the whole test, and the rows after it are not checked.
        ASSERT_NE(c.picture, nullptr) << c.name;
        EXPECT_EQ(c.picture->GetWidth(), c.w) << c.name;
        EXPECT_EQ(c.picture->GetHeight(), c.h) << c.name;
        pixel_census n = census(*c.picture);
        EXPECT_GE(n.opaque, c.min_opaque) << c.name;
        EXPECT_GT(n.transparent, 0) << c.name << " shows the ground around it";
        // The corners are ground, whatever the picture.
        EXPECT_EQ(voro_bitmap::alpha_of(c.picture->row(0)[0]), 0u) << c.name;
        // The far corner comes from the expected size: for the padlock this is row 20, column 20.
        EXPECT_EQ(voro_bitmap::alpha_of(c.picture->row(c.h - 1)[c.w - 1]), 0u) << c.name;
    }
}

TEST_F(BuiltInPictures, ColoursMatchTheirMeaning) {
    // White lettering (with a dark rim), no colour anywhere.
    int white = 0, coloured = 0;
    for (int y = 0; y < LOGO_HEIGHT; y++) {
        for (int x = 0; x < LOGO_WIDTH; x++) {
            uint32_t p = morvane_logo_bitmap->row(y)[x];
            int r = int(voro_bitmap::red_of(p)), g = int(voro_bitmap::green_of(p)), b = int(voro_bitmap::blue_of(p));
            if (voro_bitmap::alpha_of(p) >= 250 && r >= 220 && g >= 220 && b >= 220)
                white++;
            // The distance from grey is the sum of two channel steps. A pixel of 200, 190, 175
            // gives 10 + 15 = 25 and counts as coloured, while a pure grey gives 0. Fully
            // transparent pixels are skipped, since their colour is not seen.
            if (voro_bitmap::alpha_of(p) > 0 && std::abs(r - g) + std::abs(g - b) > 24)
                coloured++;
        }
    }
    EXPECT_GE(white, 300);
    EXPECT_EQ(coloured, 0);
    EXPECT_GT(census(*morvane_logo_bitmap).transparent, LOGO_WIDTH * LOGO_HEIGHT / 3) << "a transparent ground";

    pixel_census lock = census(*lock_bitmap);
    // Averages per opaque pixel, so the limit below is in colour levels and does not depend on the
    // size of the picture. The opaque count must not be zero here.
    long lr = lock.red / lock.opaque, lg = lock.green / lock.opaque, lb = lock.blue / lock.opaque;
    EXPECT_LT(std::abs(lr - lg) + std::abs(lg - lb), 20) << "grey";

    pixel_census sleep = census(*icon_bitmaps[ICON_ASLEEP]);
    // Both sums run over the same opaque pixels, so their ratio equals the ratio of the averages
    // and no division is needed.
    EXPECT_GT(sleep.blue, 2 * sleep.red) << "cyan";
    EXPECT_GT(sleep.green, 2 * sleep.red) << "cyan";

    pixel_census burning = census(*icon_bitmaps[ICON_BURNING_HANDS]);
    EXPECT_GT(burning.red, 2 * burning.green) << "red hand";
    EXPECT_GT(burning.red, 2 * burning.blue);
    pixel_census shocking = census(*icon_bitmaps[ICON_SHOCKING_GRASP]);
    EXPECT_GT(shocking.blue, shocking.red) << "pale blue hand";
    // This limit is a colour level and not a ratio, so here the sum has to be divided by the pixel
    // count.
    EXPECT_GT(shocking.blue / shocking.opaque, 180) << "pale";
    pixel_census sickening = census(*icon_bitmaps[ICON_SICKENING_TOUCH]);
    EXPECT_GT(sickening.green, 2 * sickening.red) << "green hand";
    EXPECT_GT(sickening.green, 2 * sickening.blue);

    // The prohibition ring is red at its top, left and right.
    const voro_bitmap& no_weapon = *icon_bitmaps[ICON_NOT_WIELDING];
    // Each pair is x, y, while row() takes y first. In a picture 17 pixels wide and high, 8 is the
    // middle column or row.
    for (auto at : {std::pair<int, int>{8, 1}, {1, 8}, {15, 8}}) {
        uint32_t p = no_weapon.row(at.second)[at.first];
        EXPECT_GT(voro_bitmap::red_of(p), 180u) << at.first << "," << at.second;
        EXPECT_LT(voro_bitmap::green_of(p), 80u) << at.first << "," << at.second;
        EXPECT_GT(voro_bitmap::alpha_of(p), 200u) << at.first << "," << at.second;
    }
}

TEST_F(BuiltInPictures, ConstructingAgainKeepsThePictures) {
    voro_bitmap* logo = morvane_logo_bitmap;
    voro_bitmap* icon = icon_bitmaps[ICON_COUNT - 1];
    // SetUp has already built the pictures, so this is a repeated call. The pointers are compared,
    // not the pixels: code that kept a picture's address must still hold the current one
    // afterwards.
    construct_all_images();
    EXPECT_EQ(morvane_logo_bitmap, logo);
    EXPECT_EQ(icon_bitmaps[ICON_COUNT - 1], icon);
}
