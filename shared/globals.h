#pragma once
// The globals that both windows use.

#include "runtime/text.h"
#include "runtime/window.h"
#include "shared/store_link.h"  // both windows make store addresses of the links pages give

// The store site's scheme and host, without a trailing slash (the build setting
// STORE_BASE_URL); set once by the start window's created event.
extern rt::Text store_base_url;
// The absolute address of the detail page of the card that the user chose.
extern rt::Text selected_theme_url;
// The background picture of both windows (a whole image file), chosen once at start-up.
extern int background_index;
extern rt::Bytes background_picture;

// The two forms.
extern rt::FormWindow catalogue_window;
extern rt::FormWindow detail_window;
