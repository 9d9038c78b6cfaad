#pragma once
// GIO's D-Bus client, loaded the first time a desktop notification is sent
// instead of when the program starts: most sessions never send one, and GLib
// with its type system costs the start a few milliseconds for nothing.
// Not on Windows, which has no session bus.

#ifndef _WIN32

#include <gio/gio.h>

namespace tandrel {

struct GioApi {
  decltype(&g_dbus_connection_new_for_address) verbindung_neu;
  decltype(&g_dbus_connection_new_for_address_finish) verbindung_neu_ende;
  decltype(&g_dbus_connection_call) rufen;
  decltype(&g_dbus_connection_call_finish) rufen_ende;
  decltype(&g_main_context_new) kontext_neu;
  decltype(&g_main_context_push_thread_default) kontext_betreten;
  decltype(&g_main_context_pop_thread_default) kontext_verlassen;
  decltype(&g_main_context_unref) kontext_freigeben;
  decltype(&g_main_context_iteration) kontext_schritt;
  decltype(&g_timeout_source_new) zeitquelle_neu;
  decltype(&g_source_set_callback) quelle_rueckruf;
  decltype(&g_source_attach) quelle_anhaengen;
  decltype(&g_source_destroy) quelle_entfernen;
  decltype(&g_source_unref) quelle_freigeben;
  decltype(&g_cancellable_new) abbruch_neu;
  decltype(&g_cancellable_cancel) abbrechen;
  decltype(&g_object_unref) objekt_freigeben;
  decltype(&g_error_free) fehler_freigeben;
  decltype(&g_free) freigeben;
  decltype(&g_variant_new_string) wert_text;
  decltype(&g_variant_new_uint32) wert_u32;
  decltype(&g_variant_new_int32) wert_i32;
  decltype(&g_variant_new_byte) wert_byte;
  decltype(&g_variant_new_strv) wert_textliste;
  decltype(&g_variant_new_variant) wert_variante;
  decltype(&g_variant_new_dict_entry) wert_eintrag;
  decltype(&g_variant_new_array) wert_feld;
  decltype(&g_variant_new_tuple) wert_tupel;
  decltype(&g_variant_get_child_value) wert_kind;
  decltype(&g_variant_get_strv) wert_als_textliste;
  decltype(&g_variant_unref) wert_freigeben;
  decltype(&g_variant_type_checked_) wert_typ;
};

// Loads libgio once, from whichever thread asks first; nullptr when the
// library or one of its functions is missing (then no notification is sent).
const GioApi* gio();

}  // namespace tandrel

#endif
