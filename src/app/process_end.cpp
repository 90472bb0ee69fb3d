/*
 * Chooses between exit and _exit, since exit destroys statics that busy paste or long note workers
 * may still be reading.
 */
#include "app/process_end.h"

#include "editor/markdown/styling/note_text_controller.h"
#include "formats/clipboard/clipboard_payload.h"

#include <QThreadPool>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace tuvo {

void endProcess(int status) {
  if (pasteWorkers().activeThreadCount() > 0 || markdown::longNoteWorkers().activeThreadCount() > 0) {
    // _exit does not flush stdio buffers, so that is done first.
    std::fflush(nullptr);
    ::_exit(status);
  }
  std::exit(status);
}

}  // namespace tuvo
