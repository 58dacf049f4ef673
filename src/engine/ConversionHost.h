#pragma once
// The application's main window as the conversion engine sees it. The window model
// implements it and registers itself with SetConversionHost; every method is called on
// a conversion worker thread, so implementations marshal to the window thread as needed.
#include <QString>

class ConversionHost {
public:
    virtual ~ConversionHost() = default;

    // The external encoder failed on the calling worker thread: the second engine takes
    // the run over from the file that failed. The calling task list ends after this (it
    // does not try the encoder on its remaining files).
    virtual void FFMpegFailed() = 0;
    virtual bool IsExtractInProgress() const = 0;
    // The output of the current Extract run (shown by the success dialog).
    virtual void SetLastProducedFile(const QString& path) = 0;
    // Shows the message box of an engine failure; `text` is complete (copy hint included).
    virtual void ShowEngineError(const QString& text) = 0;
    // Shows a warning about a file that was created (for example one clearly shorter than its
    // source); `text` is complete. The run goes on. By default shown as an engine error.
    virtual void ShowOutputWarning(const QString& text) { ShowEngineError(text); }
};

// The registered host, or null. Set once by the window; readable from any thread.
void SetConversionHost(ConversionHost* host);
ConversionHost* GetConversionHost();
