// Engine sources are added here.
