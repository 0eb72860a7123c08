#include "scripted_alert_presenter.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace kelvo::test {

AlertAnswer ScriptedAlertPresenter::Present(const AlertRequest& request) {
  seen_.push_back(request);
  if (answers_.empty()) {
    ADD_FAILURE() << "unexpected alert for \"" << ToAnsi(request.FilePath) << "\"";
    return AlertAnswer::Approve;
  }
  const AlertAnswer answer = answers_.front();
  answers_.pop_front();
  return answer;
}

}  // namespace kelvo::test
