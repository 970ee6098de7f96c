// Answers to the program's modal layers: widgets inside its own window (not windows of their
// own, so Modals cannot see them) that wait in a nested event loop until the user is done
// with them, such as the area selection over the live picture.
//
// The action that opens a layer returns only once the layer's loop has ended, so the answer
// is armed with the action: a timer, which keeps firing inside the nested loop, finds the
// layer by its object name as soon as it shows and acts on it with real input (Input). A
// layer that never shows, an answer that fails, or a layer still up after its answer fails
// the test; a layer left up is then closed with Escape delivered to it directly, so the
// scenario never hangs on it. UI thread only.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace scenario {

// Runs `open` (a click that opens the layer named `name`, say) and answers the layer with
// `answer` from inside its loop; true when the layer showed, the answer succeeded and the
// layer closed after it.
[[nodiscard]] bool AnswerLayer(const QString& name, const std::function<bool()>& open,
    const std::function<bool(QWidget& layer)>& answer);

} // namespace scenario
