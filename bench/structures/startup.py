# Start-up and exit alone: the floor under every other time in this directory.
