// Owning pointers for GLib objects and strings.
#pragma once

#include <glib-object.h>

#include <memory>

struct TGObjectUnref {
  void operator()(gpointer p) const { g_object_unref(p); }
};
template <typename T>
using TGObjectPtr = std::unique_ptr<T, TGObjectUnref>;

struct TGFree {
  void operator()(gpointer p) const { g_free(p); }
};
using TGString = std::unique_ptr<gchar, TGFree>;
