#ifndef _WIN32

#include "notify/gio_api.hpp"

#include <dlfcn.h>

#include <mutex>

namespace tandrel {
namespace {

template <typename Zeiger>
bool symbol_holen(void* bibliothek, const char* name, Zeiger& ziel) {
  void* adresse = dlsym(bibliothek, name);
  ziel = reinterpret_cast<Zeiger>(adresse);
  return adresse != nullptr;
}

bool gio_laden(GioApi& api) {
  // Never closed: GLib's type system cannot be unloaded.
  void* b = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!b) return false;
  // dlsym on the handle also searches its dependencies, so GLib's own
  // functions come through libgio.
  return symbol_holen(b, "g_dbus_connection_new_for_address", api.verbindung_neu) &&
         symbol_holen(b, "g_dbus_connection_new_for_address_finish", api.verbindung_neu_ende) &&
         symbol_holen(b, "g_dbus_connection_call", api.rufen) &&
         symbol_holen(b, "g_dbus_connection_call_finish", api.rufen_ende) &&
         symbol_holen(b, "g_main_context_new", api.kontext_neu) &&
         symbol_holen(b, "g_main_context_push_thread_default", api.kontext_betreten) &&
         symbol_holen(b, "g_main_context_pop_thread_default", api.kontext_verlassen) &&
         symbol_holen(b, "g_main_context_unref", api.kontext_freigeben) &&
         symbol_holen(b, "g_main_context_iteration", api.kontext_schritt) &&
         symbol_holen(b, "g_timeout_source_new", api.zeitquelle_neu) &&
         symbol_holen(b, "g_source_set_callback", api.quelle_rueckruf) &&
         symbol_holen(b, "g_source_attach", api.quelle_anhaengen) &&
         symbol_holen(b, "g_source_destroy", api.quelle_entfernen) &&
         symbol_holen(b, "g_source_unref", api.quelle_freigeben) &&
         symbol_holen(b, "g_cancellable_new", api.abbruch_neu) &&
         symbol_holen(b, "g_cancellable_cancel", api.abbrechen) &&
         symbol_holen(b, "g_object_unref", api.objekt_freigeben) &&
         symbol_holen(b, "g_error_free", api.fehler_freigeben) && symbol_holen(b, "g_free", api.freigeben) &&
         symbol_holen(b, "g_variant_new_string", api.wert_text) &&
         symbol_holen(b, "g_variant_new_uint32", api.wert_u32) &&
         symbol_holen(b, "g_variant_new_int32", api.wert_i32) &&
         symbol_holen(b, "g_variant_new_byte", api.wert_byte) &&
         symbol_holen(b, "g_variant_new_strv", api.wert_textliste) &&
         symbol_holen(b, "g_variant_new_variant", api.wert_variante) &&
         symbol_holen(b, "g_variant_new_dict_entry", api.wert_eintrag) &&
         symbol_holen(b, "g_variant_new_array", api.wert_feld) &&
         symbol_holen(b, "g_variant_new_tuple", api.wert_tupel) &&
         symbol_holen(b, "g_variant_get_child_value", api.wert_kind) &&
         symbol_holen(b, "g_variant_get_strv", api.wert_als_textliste) &&
         symbol_holen(b, "g_variant_unref", api.wert_freigeben) &&
         symbol_holen(b, "g_variant_type_checked_", api.wert_typ);
}

}  // namespace

const GioApi* gio() {
  static GioApi api{};
  static bool geladen = false;
  static std::once_flag einmal;
  std::call_once(einmal, [] { geladen = gio_laden(api); });
  return geladen ? &api : nullptr;
}

}  // namespace tandrel

#endif
