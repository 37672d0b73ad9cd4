# The windowless editor: target lumpet_editor.
