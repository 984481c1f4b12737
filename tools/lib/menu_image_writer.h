// The camp menu's 48 images under "data\menu\", in the formats the menu loads them in. The
// command bar, the slot list and its confirmations, the equipment grid's window, frames, worn
// markers, cursor and magic marks, the status window, the item window, the use window, the
// options' window, labels, lamps, slider and question boxes and side pictures, the region map's
// marker, the warp map, the description box and the data browser's tabs, buttons, entry cells,
// viewer backgrounds and gallery tabs are drawn where the menus cut them out, every word a player
// reads on them written in the demo face; every other image is a framed placeholder of its own
// colour.
#pragma once

#include "lib/archive_writer.h"
#include "lib/dds_writer.h"
#include "lib/pixel_box.h"

#include <string_view>
#include <vector>

// The slot window "w_SvLd.dds" (512 x 512): the window over rows 0-367, the row bar in rows
// 368-407, the row cursor in rows 408-447, the current tabs in rows 448-479 and the others in
// rows 480-511, 48 texels a tab.
DdsPixels menu_slot_window_image();
// A confirmation (512 x 256): the window in (0, 0)-(480, 104) with the question in its top band
// and its middle clear, button i ("Yes", "No", "Delete") 56 x 16 at (64 i, 104), the cursor 70 x 22
// at (0, 120).
DdsPixels menu_confirmation_image(std::uint32_t tint, std::string_view question);

// Made once per process: every room that opens the camp menu shares them.
const std::vector<ArchiveSource>& menu_camp_image_files();

// A shop confirmation (256 x 128): the box at (0, 0) with its question where the buttons leave
// room, the accept ("Yes") and decline ("No") buttons side by side under it.
struct MenuAskImage {
    std::uint32_t box_w, box_h, button_w, button_h;
    PixelBox question_box;
    std::string_view question;
};
DdsPixels menu_ask_image(const MenuAskImage& ask);
// The shop set's images the camp set lacks (it shares "w_Status.dds", "SQUARE.dds" and
// "w_fs_msg.dds"), with the shops' and the blacksmith's backgrounds "data\menu\Back01.dds" and
// "Back02.dds" and keeper pictures "data\image\t_360a.dds" and "t_350a.dds". The cursor frame
// "Cur01.dds" is a ring over the whole image; "BuyList.dds" a 172 x 32 row at (0, 0);
// "w_DuscaEquip.dds" a 384 x 288 window in 512 x 512 with its rows' names; "w_AskBuy.dds" and
// "w_AskUse02.dds" the buying's and the forging's questions.
std::vector<ArchiveSource> menu_shop_image_files();

// The description box's pictures: one per item 0-77 under "data\menu\icon2\" by its kind's
// prefix and index ("sw_00V.dds" ... "ma_05V.dds") and the four statues' "data\menu\zou128_k.dds",
// each a framed square of its own colour, and the region map "data\menu\Map02.dds".
std::vector<ArchiveSource> menu_item_picture_files();

// The data browser's entry pictures under "data\menu\Topic\" ("C200V.dds"-"C231V.dds" for the
// characters, "M590V.dds"-"M653V.dds" for the monsters, "B000V.dds"/"B000N.dds"-"B014V.dds"/
// "B014N.dds" for the bosses), 32 x 32, and the gallery's "data\image\v_000.dds"-"v_011.dds",
// 64 x 64, each a framed square of its own colour.
std::vector<ArchiveSource> menu_topic_picture_files();
