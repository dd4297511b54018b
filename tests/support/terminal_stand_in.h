// A terminal and keyboard for long work driven through the real screen code: it counts
// the looks at the keyboard (polls) and the frames presented (writes), and answers the
// waits for a key with the keys given, then always with one key. Polls see no key, so
// nothing stops the work. Shared by the tests and the benchmarks, so both count the
// same thing.
#pragma once

#include <deque>
#include <initializer_list>
#include <optional>

#include "platform/terminal.h"

class TerminalStandIn : public Terminal, public KeySource {
 public:
  explicit TerminalStandIn(DosKey answer = keys::Enter) : answer_(answer) {}

  // Installs itself as the terminal and the key source until destroyed.
  void Install() {
    SetTerminal(this);
    SetKeySource(this);
  }
  ~TerminalStandIn() override {
    if (CurrentTerminal() == this) SetTerminal(nullptr);
    SetKeySource(nullptr);
  }

  long polls = 0;   // looks at the keyboard that did not wait
  long writes = 0;  // frames sent to the terminal
  long waits = 0;   // keys waited for

  void Reset() { polls = writes = waits = 0; }
  // The answers to the next waits, before the standing one.
  void Answer(std::initializer_list<DosKey> answers) { answers_.assign(answers); }

  std::optional<DosKey> NextKey(int timeoutMs) override {
    if (timeoutMs == 0) {
      ++polls;
      return std::nullopt;
    }
    ++waits;
    if (answers_.empty()) return answer_;
    const DosKey key = answers_.front();
    answers_.pop_front();
    return key;
  }
  void Present(const ScreenModel&) override { ++writes; }
  void Bell() override {}
  void Suspend() override {}
  void Resume() override {}

 private:
  DosKey answer_;
  std::deque<DosKey> answers_;
};
