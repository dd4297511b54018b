// Paging through a list shown `size` entries at a time, moved by `step` (the contact
// lists move by a whole page, the keyword lists keep one entry of the last page).
#pragma once

// PgDn: `step` on; past the last of `count` entries, a beep and the page that ends there.
void PageForward(long& first, long& last, long step, long size, long count);
// PgUp: `step` back; before the first entry, a beep and the first page.
void PageBack(long& first, long& last, long step, long size);
