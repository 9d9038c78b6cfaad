#pragma once
// A nested Tcl value (lists and dicts of texts) prepared without Tcl, so on
// any thread, and built into Tcl objects on the UI thread, at once or a slice
// at a time. What the value holds (a JSON document for the plug-ins) is the
// caller's business.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tk/wort.hpp"

struct Tcl_Obj;

namespace tandrel::tk {

// The texts of all leaves, already in Tcl's internal form, one after another,
// and the nodes in pre-order. Two flat buffers, so that neither building the
// Tcl values nor dropping this costs the UI thread more than one step per value.
struct TclVorlage {
  struct Knoten {
    std::uint32_t anfang = 0;  // leaf: its text in texte
    std::uint32_t laenge = 0;
    // list or dict: the number of its elements (keys and values); leaf: -1,
    // or -2 - n for a leaf of the n-th text that leaves share
    std::int32_t kinder = -1;
    bool paare = false;  // a dict
  };
  std::string texte;
  std::vector<Knoten> knoten;
  std::uint32_t geteilte = 0;  // how many texts leaves share

  // A leaf holding the UTF-8 text.
  void blatt(std::string_view text);
  // The same, taking the text itself as the first and only leaf where it is
  // in Tcl's form already: a document's JSON text is not copied once more.
  void blatt(std::string&& text);
  // A list whose elements are the next `kinder` values appended after it.
  void liste(std::size_t kinder);
  // A dict of the next 2 × paare values, each key before its value. The keys
  // must differ as Tcl texts: it reads the same as the list of them then, in
  // every form, and `dict get` finds a member without converting anything.
  void dict(std::size_t paare);
};

// Makes leaves of the same short text (the members' names of many like
// objects, short values such as a time) one Tcl object in the value built:
// a large answer of many records then holds each name once, not once per
// record. Bounded in the texts it knows, so that a document of distinct
// values costs a table of bounded size; those beyond become leaves of their own.
class BlattTeiler {
 public:
  static constexpr std::size_t HOECHSTENS = 1u << 14;
  static constexpr std::size_t LAENGE = 64;

  explicit BlattTeiler(TclVorlage& vorlage) : vorlage_(vorlage) {}
  // A leaf, shared with the earlier ones of the same text where the table allows.
  void blatt(std::string_view text);

 private:
  // Looks texts up without making a string of each.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  TclVorlage& vorlage_;
  // Each text known with its first leaf.
  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> bekannt_;
};

// Builds the Tcl value of a vorlage a slice at a time, so that a large one
// holds the UI thread only for a bounded step in each turn of the event loop.
// UI thread only; dropped unfinished, it frees what it built.
class VorlageBau {
 public:
  explicit VorlageBau(TclVorlage vorlage);
  ~VorlageBau();
  VorlageBau(const VorlageBau&) = delete;
  VorlageBau& operator=(const VorlageBau&) = delete;

  // Goes on for at most about `schritte` steps (one per value made, one
  // more per TEXT_JE_SCHRITT bytes of text copied) and takes the steps done
  // off them; true once the value is whole.
  bool weiter(std::size_t& schritte);
  bool fertig() const { return fertig_; }
  // The whole value (an empty vorlage gives ""); only once fertig.
  Wort wert() const;

  static constexpr std::size_t TEXT_JE_SCHRITT = 256;

 private:
  // A list or dict still taking elements; each holds a reference of ours.
  struct Offen {
    Tcl_Obj* obj;
    std::int32_t uebrig;
    bool paare;
    Tcl_Obj* schluessel;  // a dict's key that waits for its value
  };
  friend Wort vorlage_als_wort(const TclVorlage& vorlage);
  // Builds from the caller's vorlage, which outlives this.
  explicit VorlageBau(const TclVorlage* vorlage);
  void anfangen();
  void einfuegen(Tcl_Obj* obj);
  Tcl_Obj* blatt_machen(const TclVorlage::Knoten& k);
  void loslassen();

  TclVorlage eigene_;
  const TclVorlage& vorlage_;
  std::size_t stelle_ = 0;
  std::vector<Offen> offen_;
  // The shared leaves made so far, each with a reference of ours.
  std::vector<Tcl_Obj*> geteilt_;
  Tcl_Obj* ergebnis_ = nullptr;
  bool fertig_ = false;
};

// The Tcl value of a prepared vorlage (an empty one gives ""), in one pass; UI thread only.
Wort vorlage_als_wort(const TclVorlage& vorlage);

}  // namespace tandrel::tk
