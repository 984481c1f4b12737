// The camp menu's 48 images under "data\menu\", in the formats the menu loads them in. The
// command bar, the slot list and its confirmations, the equipment grid's window, frames, worn
// markers, cursor and magic marks, the status window and the description box are drawn as flat
// shapes where the menus cut them out; every other image is a framed placeholder of its own
// colour.
#pragma once

#include "lib/archive_writer.h"
#include "lib/dds_writer.h"

#include <vector>

// The slot window "w_SvLd.dds" (512 x 512): the window over rows 0-367, the row bar in rows
// 368-407, the row cursor in rows 408-447, the current tabs in rows 448-479 and the others in
// rows 480-511, 48 texels a tab.
DdsPixels menu_slot_window_image();
// A confirmation (512 x 256): the window in (0, 0)-(480, 104), button i (yes, no, delete) 56 x 16
// at (64 i, 104), the cursor 70 x 22 at (0, 120).
DdsPixels menu_confirmation_image(std::uint32_t tint);

std::vector<ArchiveSource> menu_camp_image_files();

// The description box's pictures: one per item 0-77 under "data\menu\icon2\" by its kind's
// prefix and index ("sw_00V.dds" ... "ma_05V.dds") and the four statues' "data\menu\zou128_k.dds",
// each a framed square of its own colour, and the region map "data\menu\Map02.dds".
std::vector<ArchiveSource> menu_item_picture_files();
