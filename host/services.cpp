// The two services the page may call: the save dialog and the text-file write.
#include <iostream>
#include <memory>

#include "app.h"
#include "file_write.h"
#include "navigation.h"

namespace nodeloom {
namespace {

// One request's single answer. The context is kept so the answer can be built later.
class PendingAnswer {
 public:
  PendingAnswer(JSCValue* request, WebKitScriptMessageReply* reply)
      : context_(retain(jsc_value_get_context(request))), reply_(webkit_script_message_reply_ref(reply)) {}
  ~PendingAnswer() { webkit_script_message_reply_unref(reply_); }
  PendingAnswer(const PendingAnswer&) = delete;
  PendingAnswer& operator=(const PendingAnswer&) = delete;

  void answer(JSCValue* value) {
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }
  void answerText(const std::string& text) { answer(jsc_value_new_string(context_.get(), text.c_str())); }
  void answerNothing() { answer(jsc_value_new_null(context_.get())); }
  void answerDone() { answer(jsc_value_new_undefined(context_.get())); }
  void fail(const std::string& message) { webkit_script_message_reply_return_error_message(reply_, message.c_str()); }

 private:
  GObjectPtr<JSCContext> context_;
  WebKitScriptMessageReply* reply_;
};

std::optional<std::string> stringProperty(JSCValue* object, const char* name) {
  GObjectPtr<JSCValue> value(jsc_value_object_get_property(object, name));
  if (!value || !jsc_value_is_string(value.get())) return std::nullopt;
  GCharPtr text(jsc_value_to_string(value.get()));
  return std::string(text.get());
}

// A string property as its full UTF-8 bytes: NUL characters stay, where a C string would end.
// WebKit's conversion stops at a lone surrogate without a word, so a text that came back shorter
// than the string is reported as such rather than passed on cut short.
struct TextProperty {
  std::string bytes;
  bool whole;
};

std::optional<TextProperty> textProperty(JSCValue* object, const char* name) {
  GObjectPtr<JSCValue> value(jsc_value_object_get_property(object, name));
  if (!value || !jsc_value_is_string(value.get())) return std::nullopt;
  GBytes* bytes = jsc_value_to_string_as_bytes(value.get());
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data != nullptr ? data : "", size);
  g_bytes_unref(bytes);
  GObjectPtr<JSCValue> length(jsc_value_object_get_property(value.get(), "length"));
  const bool whole = length && jsc_value_is_number(length.get()) &&
                     static_cast<double>(utf16Length(text)) == jsc_value_to_double(length.get());
  return TextProperty{std::move(text), whole};
}

std::vector<std::string> stringItems(JSCValue* array) {
  std::vector<std::string> items;
  if (array == nullptr || !jsc_value_is_array(array)) return items;
  GObjectPtr<JSCValue> length(jsc_value_object_get_property(array, "length"));
  const int count = jsc_value_to_int32(length.get());
  for (int i = 0; i < count; ++i) {
    GObjectPtr<JSCValue> item(jsc_value_object_get_property_at_index(array, static_cast<guint>(i)));
    if (jsc_value_is_string(item.get())) {
      GCharPtr text(jsc_value_to_string(item.get()));
      items.emplace_back(text.get());
    }
  }
  return items;
}

// Each filter entry {name, extensions} becomes a named filter of "*.ext" patterns.
void addFilters(GtkFileChooser* chooser, JSCValue* filters) {
  if (filters == nullptr || !jsc_value_is_array(filters)) return;
  GObjectPtr<JSCValue> length(jsc_value_object_get_property(filters, "length"));
  const int count = jsc_value_to_int32(length.get());
  for (int i = 0; i < count; ++i) {
    GObjectPtr<JSCValue> entry(jsc_value_object_get_property_at_index(filters, static_cast<guint>(i)));
    if (!jsc_value_is_object(entry.get())) continue;
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, stringProperty(entry.get(), "name").value_or("").c_str());
    GObjectPtr<JSCValue> extensions(jsc_value_object_get_property(entry.get(), "extensions"));
    for (const auto& extension : stringItems(extensions.get())) gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}

}  // namespace

gboolean App::onServiceMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer self) {
  auto* app = static_cast<App*>(self);
  // Only pages of the program's own origin reach the services.
  const char* pageUri = webkit_web_view_get_uri(app->view_);
  if (pageUri == nullptr || !isOwnOrigin(pageUri)) {
    webkit_script_message_reply_return_error_message(reply, "The host's services are not available to this page");
    return TRUE;
  }
  const auto command = jsc_value_is_object(value) ? stringProperty(value, "cmd") : std::nullopt;
  if (command == "chooseSavePath")
    app->chooseSavePath(value, reply);
  else if (command == "writeTextToFile")
    app->writeTextToFile(value, reply);
  else
    webkit_script_message_reply_return_error_message(reply, "Unknown request");
  return TRUE;
}

void App::chooseSavePath(JSCValue* request, WebKitScriptMessageReply* reply) {
  auto answer = std::make_unique<PendingAnswer>(request, reply);
#ifdef NODELOOM_TEST_BUILD
  if (!saveDialogAnswers.empty()) {
    const auto chosen = saveDialogAnswers.front();
    saveDialogAnswers.pop_front();
    if (chosen) {
      scope_.addExactPath(*chosen);
      answer->answerText(*chosen);
    } else {
      answer->answerNothing();
    }
    return;
  }
#endif
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new("Save", window_, GTK_FILE_CHOOSER_ACTION_SAVE, "Save", "Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  GObjectPtr<JSCValue> filters(jsc_value_object_get_property(request, "filters"));
  addFilters(chooser, filters.get());
  if (auto start = stringProperty(request, "start"); start && !start->empty()) {
    if (g_file_test(start->c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(chooser, start->c_str());
    } else {
      GCharPtr folder(g_path_get_dirname(start->c_str()));
      GCharPtr name(g_path_get_basename(start->c_str()));
      gtk_file_chooser_set_current_folder(chooser, folder.get());
      gtk_file_chooser_set_current_name(chooser, name.get());
    }
  }

  struct DialogState {
    App* app;
    std::unique_ptr<PendingAnswer> answer;
  };
  auto* state = new DialogState{this, std::move(answer)};
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
        auto* state = static_cast<DialogState*>(data);
        if (response == GTK_RESPONSE_ACCEPT) {
          // The path is answered exactly as chosen: no extension is ever appended.
          GCharPtr path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
          if (path) {
            state->app->scope_.addExactPath(path.get());
            state->answer->answerText(path.get());
          } else {
            state->answer->answerNothing();
          }
        } else {
          state->answer->answerNothing();
        }
        g_object_unref(dialog);  // the reference taken at creation
      }),
      state, +[](gpointer data, GClosure*) { delete static_cast<DialogState*>(data); }, G_CONNECT_DEFAULT);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void App::writeTextToFile(JSCValue* request, WebKitScriptMessageReply* reply) {
  // Shared with the write's answer, which the queue releases on this (the main) thread.
  auto answer = std::make_shared<PendingAnswer>(request, reply);
  const auto path = textProperty(request, "path");
  auto contents = textProperty(request, "contents");
  if (!path || !contents) {
    answer->fail("writeTextToFile needs a path and a text");
    return;
  }
  // The page sends well-formed text (its lone surrogates made U+FFFD); anything else is refused
  // rather than written short or as bytes no reader would take.
  if (!path->whole) {
    answer->fail("The path to write is not valid text: " + path->bytes + "…");
    return;
  }
  if (!contents->whole || !isValidUtf8(contents->bytes)) {
    answer->fail("Failed to write " + path->bytes + ": the text is not valid UTF-8");
    return;
  }
  const ScopeDecision decision = scope_.check(path->bytes);
  if (!decision.target) {
    answer->fail(decision.error);
    return;
  }
  // The write goes to the path that passed the test, and owns its copy of it and of the text.
  const std::string target = *decision.target;
  writes_.submit(
      target,
      [target, text = std::move(contents->bytes)]() { return replaceFileContents(target, text); },
      [answer](const WriteResult& result) {
        switch (result.outcome) {
          case WriteOutcome::Written:
            answer->answerText("written");
            break;
          case WriteOutcome::Superseded:
            answer->answerText("superseded");
            break;
          case WriteOutcome::Failed:
            answer->fail(result.error);
            break;
        }
      });
}

}  // namespace nodeloom
