/*
 * Storage for the shared state; the texts and picture start empty.
 */
#include "shared/globals.h"

rt::Text store_base_url;
rt::Text selected_theme_url;
int background_index = 0;
rt::Bytes background_picture;
