#pragma once
// What the main-window tests share: the private world of shell_test::Isolated, a recorder that answers
// every message box, and the window the test makes. The window goes first, then the recorder, then the
// world, so that nothing the window does on its way out shows a real box or touches the user's files.

#include "app_shell/Unit1.h"
#include "platform/message_box.h"
#include "shell_test_support.h"

#include <memory>

namespace shell_test {

class WindowTest : public Isolated {
protected:
    void SetUp() override {
        Isolated::SetUp();
        boxes = std::make_unique<vireth::MessageBoxRecorder>();
    }
    void TearDown() override {
        form.reset();
        boxes.reset();
        Isolated::TearDown();
    }

    std::unique_ptr<vireth::MessageBoxRecorder> boxes;
    std::unique_ptr<TForm1> form;
};

} // namespace shell_test
