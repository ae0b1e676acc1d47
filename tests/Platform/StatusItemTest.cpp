/*
 * Tests plat::Menu item order, lookup and actions, the lifetime of plat::StatusItem and its
 * registry, and how a status item draws a template or original image. The image fixture writes a
 * small PNG into a scratch folder and makes that folder the main bundle, so
 * Image::Named("mask.png") finds it. main hands the run to RunTestsWithApplication.
 */
#include "Application.h"
#include "Bundle.h"
#include "Image.h"
#include "Menu.h"
#include "ScratchFolder.h"
#include "StatusItem.h"
#include "UITestApplication.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A 2 x 1 PNG: an opaque red pixel and a transparent one.
constexpr uint8_t kRedAndClearPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xf4, 0x22, 0x7f,
    0x8a, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x08, 0xd7, 0x63, 0xf8, 0xcf, 0xc0, 0xf0,
    0x9f, 0x81, 0x81, 0x81, 0x01, 0x00, 0x0c, 0xfc, 0x01, 0xff, 0xed, 0x3c, 0x64, 0x59, 0x00, 0x00,
    0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,
};

TEST(MenuTest, ItemsKeepTheirOrderTitlesAndKeyEquivalentsAndRunTheirActionsWhenChosen)
{
    std::vector<std::string> chosen;
    plat::Menu menu;
    menu.AddItem(std::make_shared<plat::MenuItem>("About", [&] { chosen.push_back("about"); }, "A"));
    menu.AddItem(std::make_shared<plat::MenuItem>("Quit", [&] { chosen.push_back("quit"); }, "Q"));

    ASSERT_EQ(menu.NumberOfItems(), 2u);
    EXPECT_EQ(menu.ItemAtIndex(0)->Title(), "About");
    EXPECT_EQ(menu.ItemAtIndex(0)->KeyEquivalent(), "A");
    EXPECT_EQ(menu.ItemAtIndex(1)->Title(), "Quit");
    EXPECT_EQ(menu.ItemAtIndex(1)->KeyEquivalent(), "Q");
    // An index past the end gives nullptr rather than failing.
    EXPECT_EQ(menu.ItemAtIndex(2), nullptr);

    menu.PerformActionForItemAtIndex(1);
    menu.PerformActionForItemAtIndex(0);
    // Index 2 names no item, so it runs nothing; chosen keeps only the two real choices, in call
    // order.
    menu.PerformActionForItemAtIndex(2);
    EXPECT_EQ(chosen, (std::vector<std::string>{"quit", "about"}));
}

TEST(MenuTest, AnActionMayDropTheLastReferenceToItsMenu)
{
    auto menu = std::make_shared<plat::Menu>();
    bool ran = false;
    // The action resets the only owner, captured by reference, while the menu is still inside
    // PerformActionForItemAtIndex; the test passes only if the menu is not touched after the
    // action.
    menu->AddItem(std::make_shared<plat::MenuItem>("Close", [&] { menu.reset(); ran = true; }, ""));
    menu->PerformActionForItemAtIndex(0);
    EXPECT_TRUE(ran);
}

TEST(StatusItemTest, ExistsWithItsMenuUntilReleasedEvenWithoutAStatusArea)
{
    auto item = plat::StatusItem::Create();
    auto menu = std::make_shared<plat::Menu>();
    item->SetMenu(menu);
    EXPECT_EQ(item->GetMenu(), menu);
    // The registry lists the live item and empties once the test's only reference goes, so it does
    // not keep items alive.
    EXPECT_EQ(plat::StatusItem::ExistingItemsForTesting(), (std::vector<std::shared_ptr<plat::StatusItem>>{item}));

    item.reset();
    EXPECT_TRUE(plat::StatusItem::ExistingItemsForTesting().empty());
}

class StatusItemImageTest : public testing::Test {
protected:
    StatusItemImageTest()
    {
        std::ofstream(bundle_.Join("mask.png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(kRedAndClearPng), sizeof kRedAndClearPng);
        plat::Bundle::SetMainForTesting(bundle_.Path());
    }

    ScratchFolder bundle_;
};

TEST_F(StatusItemImageTest, ATemplateImageShowsOnlyItsOpacityInOneColourAndAnOriginalImageItsOwnColours)
{
    auto templateItem = plat::StatusItem::Create();
    templateItem->SetImage(plat::Image::Named("mask.png"), plat::ImageRendering::Template);
    auto originalItem = plat::StatusItem::Create();
    originalItem->SetImage(plat::Image::Named("mask.png"), plat::ImageRendering::Original);

    // The mask's opaque pixel is shown opaque in one grey, with equal red, green and blue; the
    // transparent pixel stays transparent.
    const plat::Color shown = templateItem->DisplayedColorAtForTesting(0, 0);
    EXPECT_DOUBLE_EQ(shown.alpha, 1.0);
    EXPECT_DOUBLE_EQ(shown.red, shown.green) << "the mask is drawn in the grey text colour, not in red";
    EXPECT_DOUBLE_EQ(shown.green, shown.blue);
    EXPECT_DOUBLE_EQ(templateItem->DisplayedColorAtForTesting(1, 0).alpha, 0.0);

    // The original rendering shows the pixel's own opaque red.
    EXPECT_EQ(originalItem->DisplayedColorAtForTesting(0, 0), (plat::Color{1, 0, 0, 1}));
    EXPECT_DOUBLE_EQ(originalItem->DisplayedColorAtForTesting(1, 0).alpha, 0.0);
}

TEST_F(StatusItemImageTest, AMissingImageLeavesTheItemWithoutAnImage)
{
    auto item = plat::StatusItem::Create();
    item->SetImage(plat::Image::Named("missing.png"), plat::ImageRendering::Template);
    // A name with no file leaves nothing drawn, so the pixel is fully transparent.
    EXPECT_DOUBLE_EQ(item->DisplayedColorAtForTesting(0, 0).alpha, 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    return RunTestsWithApplication(argc, argv);
}
