#pragma once
// An alert presenter for tests: answers from a script, records every request it was shown.

#include <deque>
#include <vector>

#include "alerts/alert_presenter.h"

namespace kelvo::test {

class ScriptedAlertPresenter : public AlertPresenter {
 public:
  ScriptedAlertPresenter() = default;
  explicit ScriptedAlertPresenter(std::initializer_list<AlertAnswer> answers)
      : answers_(answers) {}

  void Expect(AlertAnswer answer) { answers_.push_back(answer); }

  // Takes the next scripted answer. An alert nobody expected fails the running test and is
  // approved, so the caller can go on.
  AlertAnswer Present(const AlertRequest& request) override;

  const std::vector<AlertRequest>& Seen() const { return seen_; }
  size_t Unanswered() const { return answers_.size(); }

 private:
  std::deque<AlertAnswer> answers_;
  std::vector<AlertRequest> seen_;
};

}  // namespace kelvo::test
