/*
 * Records a tree of texts, lists and dicts as a flat row of nodes, each container before its
 * children, with all texts in one buffer, and builds the Tcl value from it in limited steps.
 * BlattTeiler lets equal short texts share one object. VorlageBau reads the nodes in order, keeps
 * unfinished containers on a stack and passes each finished value to einfuegen. Call wert only
 * after weiter has returned true.
 */
#include "tk/tcl_vorlage.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include <tcl.h>

#include "tk/tcl_text.hpp"

namespace tandrel::tk {

void TclVorlage::blatt(std::string_view text) {
  Knoten k;
  // The length is measured after the conversion, which can lengthen a text: an emoji of four bytes
  // takes six.
  k.anfang = static_cast<std::uint32_t>(texte.size());
  tcl_form_anhaengen(texte, text);
  k.laenge = static_cast<std::uint32_t>(texte.size() - k.anfang);
  knoten.push_back(k);
}

void TclVorlage::blatt(std::string&& text) {
  // Only a first text already in Tcl's form can become the buffer itself, which saves copying a
  // large one; later texts must be appended, as earlier nodes hold offsets into the buffer.
  if (!texte.empty() || !knoten.empty() || !ist_schon_tcl_form(text)) {
    blatt(std::string_view(text));
    return;
  }
  texte = std::move(text);
  Knoten k;
  k.laenge = static_cast<std::uint32_t>(texte.size());
  knoten.push_back(k);
}

void BlattTeiler::blatt(std::string_view text) {
  if (text.size() > LAENGE) {
    vorlage_.blatt(text);
    return;
  }
  const auto gefunden = bekannt_.find(text);
  if (gefunden != bekannt_.end()) {
    TclVorlage::Knoten& erstes = vorlage_.knoten[gefunden->second];
    // The first repeat turns the original node into a shared one: number 0 is stored as -2, number
    // 1 as -3, and blatt_machen reverses this. The copied node points at the same bytes, so no
    // text is added.
    if (erstes.kinder == -1) erstes.kinder = -2 - static_cast<std::int32_t>(vorlage_.geteilte++);
    vorlage_.knoten.push_back(erstes);
    return;
  }
  // Noted before the node is added, so the size is the index it will get. Once the table is full,
  // new texts are still added but not shared.
  if (bekannt_.size() < HOECHSTENS) bekannt_.emplace(text, static_cast<std::uint32_t>(vorlage_.knoten.size()));
  vorlage_.blatt(text);
}

void TclVorlage::liste(std::size_t kinder) {
  Knoten k;
  k.kinder = static_cast<std::int32_t>(kinder);
  knoten.push_back(k);
}

void TclVorlage::dict(std::size_t paare) {
  Knoten k;
  // Keys and values count as separate children: three pairs are six nodes.
  k.kinder = static_cast<std::int32_t>(2 * paare);
  k.paare = true;
  knoten.push_back(k);
}

VorlageBau::VorlageBau(TclVorlage vorlage) : eigene_(std::move(vorlage)), vorlage_(eigene_) { anfangen(); }

VorlageBau::VorlageBau(const TclVorlage* vorlage) : vorlage_(*vorlage) { anfangen(); }

void VorlageBau::anfangen() {
  // Without nodes nothing would ever complete, so the empty value is ready at once and weiter
  // reads no node.
  if (vorlage_.knoten.empty()) {
    ergebnis_ = Tcl_NewObj();
    Tcl_IncrRefCount(ergebnis_);
    fertig_ = true;
  }
}

VorlageBau::~VorlageBau() {
  for (Tcl_Obj* obj : geteilt_) {
    if (obj) Tcl_DecrRefCount(obj);
  }
  // A build dropped halfway still holds its open containers and perhaps a key waiting for its
  // value.
  for (const Offen& o : offen_) {
    if (o.schluessel) Tcl_DecrRefCount(o.schluessel);
    Tcl_DecrRefCount(o.obj);
  }
  if (ergebnis_) Tcl_DecrRefCount(ergebnis_);
}

// Puts a finished value into the innermost open container; a container this fills becomes the
// value for the next one out. For {a {b}}, b fills the inner list, which then fills the outer one,
// which becomes the result.
void VorlageBau::einfuegen(Tcl_Obj* obj) {
  // A container that has just become whole, still held by our reference
  // until its parent holds it.
  Tcl_Obj* voll = nullptr;
  while (!offen_.empty()) {
    Offen& o = offen_.back();
    if (o.paare && o.schluessel == nullptr) {
      o.schluessel = obj;
      Tcl_IncrRefCount(obj);
    } else if (o.paare) {
      Tcl_DictObjPut(nullptr, o.obj, o.schluessel, obj);
      Tcl_DecrRefCount(o.schluessel);
      o.schluessel = nullptr;
    } else {
      Tcl_ListObjAppendElement(nullptr, o.obj, obj);
    }
    if (voll) Tcl_DecrRefCount(voll);
    if (--o.uebrig > 0) return;
    voll = obj = o.obj;
    offen_.pop_back();
  }
  ergebnis_ = obj;
  Tcl_IncrRefCount(ergebnis_);
  if (voll) Tcl_DecrRefCount(voll);
  fertig_ = true;
}

Tcl_Obj* VorlageBau::blatt_machen(const TclVorlage::Knoten& k) {
  const auto text = [&] { return nach_tcl_aus_tcl_form(std::string_view(vorlage_.texte).substr(k.anfang, k.laenge)); };
  if (k.kinder == -1) return text();
  // A shared text: made at its first leaf, the same object at the others.
  const auto n = static_cast<std::size_t>(-2 - k.kinder);
  if (geteilt_.empty()) geteilt_.assign(vorlage_.geteilte, nullptr);
  if (n >= geteilt_.size()) return text();
  if (!geteilt_[n]) {
    geteilt_[n] = text();
    Tcl_IncrRefCount(geteilt_[n]);
  }
  return geteilt_[n];
}

bool VorlageBau::weiter(std::size_t& schritte) {
  std::size_t getan = 0;
  while (!fertig_ && getan < schritte) {
    const TclVorlage::Knoten& k = vorlage_.knoten[stelle_++];
    ++getan;
    if (k.kinder < 0) {
      // Long texts cost extra steps, one for each full TEXT_JE_SCHRITT, so the budget follows the
      // bytes copied. One text can overrun it, hence the min below.
      getan += k.laenge / TEXT_JE_SCHRITT;
      einfuegen(blatt_machen(k));
    } else if (k.kinder == 0) {
      // An empty container is complete at once and must not be opened, as no child would come to
      // close it.
      einfuegen(k.paare ? Tcl_NewDictObj() : Tcl_NewObj());
    } else {
      // A list gets the room for all its elements at once, as Tcl_NewListObj did.
      Tcl_Obj* obj = k.paare ? Tcl_NewDictObj() : Tcl_NewListObj(k.kinder, nullptr);
      Tcl_IncrRefCount(obj);
      offen_.push_back(Offen{obj, k.kinder, k.paare, nullptr});
    }
  }
  schritte -= std::min(getan, schritte);
  if (fertig_) loslassen();
  return fertig_;
}

void VorlageBau::loslassen() {
  // The value holds what it needs now; the vorlage's texts, as large as the
  // answer, go before the callback runs, not when the answer is dropped.
  for (Tcl_Obj* obj : std::exchange(geteilt_, {})) {
    if (obj) Tcl_DecrRefCount(obj);
  }
  eigene_ = TclVorlage{};
}

Wort VorlageBau::wert() const { return Wort::von_obj(ergebnis_); }

Wort vorlage_als_wort(const TclVorlage& vorlage) {
  VorlageBau bau(&vorlage);
  // With the largest possible budget a single call of weiter builds everything.
  std::size_t alle = std::numeric_limits<std::size_t>::max();
  bau.weiter(alle);
  return bau.wert();
}

}  // namespace tandrel::tk
