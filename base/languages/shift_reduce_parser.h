// ShiftReduceParser: the table-driven parser of the small languages.
//
// A language's parser turns each token into a symbol and calls Shift or
// ShiftToken; the reductions run operations of the language's semantics
// object, which computes the result on a value stack of its own. The state
// stack holds pointers to actions: a pushed state points at the first action
// of its list, and choosing an action for a symbol moves the entry along the
// list, later choices starting from there.
#pragma once

#include <cstdint>

#include "base/languages/parser_grammar.h"
#include "base/languages/parser_stack.h"
#include "base/strings/debuggable_exception.h"

// The text is not a sentence of the language.
class ParsingFailure : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("ParsingFailure")
};

template <class Semantics, std::int32_t EndSymbol>
class ShiftReduceParser {
 public:
  using Action = ParserAction<Semantics>;
  using Grammar = ParserGrammar<Semantics, EndSymbol>;

  static constexpr std::size_t kInlineStates = 100;

  // The grammar and the semantics object must outlive the parser.
  ShiftReduceParser(const Grammar& grammar, Semantics& semantics) noexcept
      : grammar_(&grammar),
        semantics_(&semantics),
        states_(inline_, inline_ + kInlineStates, sizeof(const Action*)) {}
  ShiftReduceParser(const ShiftReduceParser&) = delete;
  ShiftReduceParser& operator=(const ShiftReduceParser&) = delete;

  // A new text: no states, nothing pending, not accepted; the semantics'
  // Reset.
  void Begin() {
    states_.Clear();
    pending_ = nullptr;
    accepted_ = false;
    semantics_->Reset();
  }

  // The end of the text: completes the reductions up to the start symbol.
  // ParsingFailure when the text cannot be completed (an empty text too).
  void End() {
    if (accepted_) return;
    Choose(EndSymbol);
    while (!accepted_) {
      if (!CanReduce()) throw ParsingFailure();
      Reduce();
      Choose(EndSymbol);
    }
  }

  // Chooses what the token does: the reductions that come before it, then
  // the state it leads to becomes the pending state. ParsingFailure when
  // the token has no place (or follows a complete sentence).
  void Shift(std::int32_t token) {
    Choose(token);
    while (CanReduce()) {
      Reduce();
      Choose(token);
    }
    if (accepted_) throw ParsingFailure();
    const Action* target = GotoTarget(token);
    if (target == nullptr) throw ParsingFailure();
    pending_ = target;
  }

  // Pushes the pending state and runs the reductions it completes. A token
  // that carries a value calls Shift, gives the value to the semantics, and
  // then this.
  void PushPending() {
    if (pending_ == nullptr) throw ParsingFailure();
    *static_cast<const Action**>(states_.Push()) = pending_;
    pending_ = nullptr;
    while (CanReduce()) Reduce();
  }

  // A token without a value: Shift, then PushPending.
  void ShiftToken(std::int32_t token) {
    Shift(token);
    PushPending();
  }

  // The top state's chosen action is a reduce action.
  bool CanReduce() const noexcept {
    const Action* const* top = TopEntry();
    return top != nullptr && (*top)->IsReduce();
  }

  // Reduces by the top action's production: pops its states, runs its
  // operation, and accepts (END) or pushes the state that its symbol leads
  // to.
  void Reduce() {
    const ParserProduction<Semantics>* production = (*TopEntry())->production;
    states_.Pop(production->length);
    if (production->action != nullptr) (semantics_->*(production->action))();
    if (production->symbol == EndSymbol) {
      if (!states_.IsEmpty()) throw ParsingFailure();
      accepted_ = true;
      return;
    }
    Choose(production->symbol);
    const Action* target = GotoTarget(production->symbol);
    if (target == nullptr) throw ParsingFailure();
    *static_cast<const Action**>(states_.Push()) = target;
  }

  bool IsAccepted() const noexcept { return accepted_; }
  const ParserStack& States() const noexcept { return states_; }

 private:
  const Action** TopEntry() noexcept { return static_cast<const Action**>(states_.Top()); }
  const Action* const* TopEntry() const noexcept {
    return static_cast<const Action* const*>(states_.Top());
  }

  // Moves the top entry to the first action of its list, from where it
  // points, that reduces or has the symbol; without one it stays.
  void Choose(std::int32_t symbol) noexcept {
    const Action** top = TopEntry();
    if (top == nullptr) return;
    for (const Action* action = *top; action != nullptr; action = action->alternative) {
      if (action->IsReduce() || action->symbol == symbol) {
        *top = action;
        return;
      }
    }
  }

  // The state after the symbol: the next list of the top action when that
  // has the symbol, else the list of the productions that start with it.
  const Action* GotoTarget(std::int32_t symbol) const noexcept {
    const Action* const* top = TopEntry();
    if (top != nullptr && (*top)->symbol == symbol) return (*top)->next;
    return grammar_->Root(symbol);
  }

  const Grammar* grammar_;
  Semantics* semantics_;
  const Action* pending_ = nullptr;
  bool accepted_ = false;
  const Action* inline_[kInlineStates];
  ParserStack states_;
};
