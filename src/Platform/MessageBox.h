// Modal message boxes, the program's only user-visible error reports.
//
// Without a display to show them on (the offscreen or dummy video drivers of
// headless runs, or when the dialog cannot be opened) the caption and text go
// to standard error and the default button is the answer. Tests install a
// handler that answers in place of the user.
#pragma once

#include <functional>
#include <string>

namespace platform {

enum class MessageBoxButtons { Ok, OkCancel };
enum class MessageBoxIcon { None, Error, Warning, Question };
enum class MessageBoxResult { Ok, Cancel };

struct MessageBoxRequest {
    std::string caption; // UTF-8
    std::string text;    // UTF-8
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    MessageBoxIcon icon = MessageBoxIcon::None;
    bool cancelIsDefault = false; // OkCancel only: Cancel answers Return
    bool ownedByWindow = false;   // modal over the game window when it exists
};

using MessageBoxHandler = std::function<MessageBoxResult(const MessageBoxRequest&)>;

// Shows the box and waits for the answer.
MessageBoxResult showMessageBox(const MessageBoxRequest& request);

// Installs a handler that answers every box in place of the user (tests);
// an empty handler restores the real boxes. Returns the previous handler.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

} // namespace platform
