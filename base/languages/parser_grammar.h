// Grammars of the shift-reduce parser: productions, the actions of the trie
// of their right-hand sides, and the root table.
//
// Symbols are small non-negative integers shared by the terminals and the
// non-terminals of a language. Each language has an END symbol: the token of
// the end of the text, the left-hand side of the start productions, and the
// symbol of every reduce action. A production s1 s2 ... sn is stored as a
// chain of actions for s2 ... sn followed by a reduce action; s1 selects the
// root-table entry. Productions that share leading symbols share the actions
// for them, and the alternatives of a list are tried in the order in which
// their productions were added.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/log/requirement_failure.h"

template <class Semantics>
struct ParserProduction {
  // The semantics operation run on reduction; null runs none.
  using Operation = void (Semantics::*)();

  Operation action;
  std::uint16_t length;  // symbols on the right-hand side
  std::int32_t symbol;   // the left-hand side
};

template <class Semantics>
struct ParserAction {
  std::int32_t symbol;
  // The action list of the state reached after the symbol; null for a
  // reduce action.
  ParserAction* next;
  // The next action of the same list.
  ParserAction* alternative;
  // The production whose right-hand side this action belongs to.
  const ParserProduction<Semantics>* production;

  bool IsReduce() const noexcept { return next == nullptr; }
};

// Adds a production's chain to a root table of rootSize entries: the chain
// becomes the entry of its first symbol when that is empty; otherwise it is
// walked down the shared prefix and the rest is appended as the last
// alternative where the symbols part. A first symbol outside the table or a
// right-hand side that the grammar has already is a requirement failure.
template <class Semantics>
void AddProduction(ParserAction<Semantics>** root, std::size_t rootSize, std::int32_t first,
                   ParserAction<Semantics>* chain) {
  if (first < 0 || static_cast<std::size_t>(first) >= rootSize) {
    RaiseRequirementFailure(__FILE__, __LINE__, "first symbol below END");
  }
  ParserAction<Semantics>** link = &root[first];
  ParserAction<Semantics>* list = *link;
  while (list != nullptr) {
    if (list->symbol == chain->symbol) {
      if (list->IsReduce() || chain->IsReduce()) {
        RaiseRequirementFailure(__FILE__, __LINE__, "right-hand sides differ");
      }
      link = &list->next;
      list = list->next;
      chain = chain->next;
    } else {
      link = &list->alternative;
      list = list->alternative;
    }
  }
  *link = chain;
}

// A production with the chain of its right-hand side of Length symbols:
// Length - 1 shift actions and the reduce action. It points into itself, so
// it is neither copied nor moved.
template <class Semantics, std::size_t Length>
class ParserProductionRecord {
  static_assert(Length >= 1 && Length <= 0xFFFF);

 public:
  using Operation = typename ParserProduction<Semantics>::Operation;

  ParserProductionRecord(std::int32_t left, const std::int32_t (&right)[Length], Operation action,
                         std::int32_t end) noexcept
      : production_{action, static_cast<std::uint16_t>(Length), left}, first_(right[0]) {
    for (std::size_t i = 0; i + 1 < Length; ++i) {
      chain_[i] = ParserAction<Semantics>{right[i + 1], &chain_[i + 1], nullptr, &production_};
    }
    chain_[Length - 1] = ParserAction<Semantics>{end, nullptr, nullptr, &production_};
  }
  ParserProductionRecord(const ParserProductionRecord&) = delete;
  ParserProductionRecord& operator=(const ParserProductionRecord&) = delete;

  std::int32_t FirstSymbol() const noexcept { return first_; }
  ParserAction<Semantics>* Chain() noexcept { return chain_; }
  const ParserProduction<Semantics>& Production() const noexcept { return production_; }

 private:
  ParserProduction<Semantics> production_;
  std::int32_t first_;
  ParserAction<Semantics> chain_[Length];
};

template <class Semantics>
using ThreeSymbolProduction = ParserProductionRecord<Semantics, 3>;
template <class Semantics>
using FourSymbolProduction = ParserProductionRecord<Semantics, 4>;

// The root table of a grammar with END symbol EndSymbol: one list head per symbol
// below END. A grammar is built once and read-only afterwards.
template <class Semantics, std::int32_t EndSymbol>
class ParserGrammar {
  static_assert(EndSymbol > 0);

 public:
  using Action = ParserAction<Semantics>;

  // The list of the productions that start with the symbol; null when there
  // is none or the symbol is not below END.
  const Action* Root(std::int32_t symbol) const noexcept {
    return symbol >= 0 && symbol < EndSymbol ? root_[symbol] : nullptr;
  }

  template <std::size_t Length>
  void Add(ParserProductionRecord<Semantics, Length>& record) {
    AddProduction(root_, static_cast<std::size_t>(EndSymbol), record.FirstSymbol(), record.Chain());
  }

 private:
  Action* root_[EndSymbol] = {};
};
