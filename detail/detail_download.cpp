// Handing the address box's text to the download manager.

#include "detail/detail.h"
#include "resources/texts.h"
#include "runtime/automation.h"
#include "runtime/window.h"

void hand_to_download_manager() {
  const rt::Text address = address_box->EditText();
  rt::set_clipboard_text(address);

  rt::ComObject manager;
  rt::com_create(manager, txt::download_prog_id);
  if (rt::com_is_empty(manager)) {
    rt::message_box(txt::no_download_manager, rt::kMessageBoxInformation, txt::notice_title);
    return;
  }
  // Read again: the box is what the user sees at this moment.
  rt::com_invoke(manager, txt::add_task, {address_box->EditText()});
  rt::com_invoke(manager, txt::commit_tasks);
  rt::com_release(manager);
}
